# bitnames_libraries(NAME name OBJECTS objects [ALIAS alias]
#                    HEADERS files... BASE_DIRS dirs... [LINK targets...]
#                    EXPORTS file [DEFINED])
#
# Makes, from the object library `objects`, a static library `name` and a
# shared library `name`_shared (both files called lib`name`), and an
# INTERFACE target `name`_headers for their public HEADERS (a file set), which
# lie under BASE_DIRS in the source or build tree and keep their paths below
# those once installed. Both libraries link the headers target, which links
# the LINK targets (the headers that its own include). The caller links
# `objects` to `name`_headers itself.
#
# The shared library exports exactly the symbols listed one per line in the
# file EXPORTS. With DEFINED, it is linked with -z defs, so that it leaves
# nothing undefined beyond the C library. The three are known as
# bitnames::`alias`, bitnames::`alias`_shared and bitnames::`alias`_headers,
# in the build tree and installed (`alias` is `name` unless ALIAS is given).
function(bitnames_libraries)
    cmake_parse_arguments(PARSE_ARGV 0 arg "DEFINED" "NAME;OBJECTS;ALIAS;EXPORTS"
        "HEADERS;BASE_DIRS;LINK")
    foreach(required NAME OBJECTS HEADERS BASE_DIRS EXPORTS)
        if(NOT arg_${required})
            message(FATAL_ERROR "bitnames_libraries: ${required} is missing")
        endif()
    endforeach()
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "bitnames_libraries: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    set(name ${arg_NAME})
    if(NOT arg_ALIAS)
        set(arg_ALIAS ${name})
    endif()

    add_library(${name}_headers INTERFACE)
    target_sources(${name}_headers INTERFACE FILE_SET HEADERS BASE_DIRS ${arg_BASE_DIRS}
        FILES ${arg_HEADERS})
    target_link_libraries(${name}_headers INTERFACE ${arg_LINK})

    add_library(${name} STATIC $<TARGET_OBJECTS:${arg_OBJECTS}>)
    add_library(${name}_shared SHARED $<TARGET_OBJECTS:${arg_OBJECTS}>)
    foreach(suffix "" _shared _headers)
        add_library(bitnames::${arg_ALIAS}${suffix} ALIAS ${name}${suffix})
        set_target_properties(${name}${suffix} PROPERTIES EXPORT_NAME ${arg_ALIAS}${suffix})
    endforeach()
    target_link_libraries(${name} PUBLIC ${name}_headers)
    target_link_libraries(${name}_shared PUBLIC ${name}_headers)

    # Read at configure time: editing the list must configure again.
    set(exports ${PROJECT_SOURCE_DIR}/${arg_EXPORTS})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports})
    file(STRINGS ${exports} symbols)
    list(JOIN symbols "; " global)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    file(WRITE ${script} "{\n  global: ${global};\n  local: *;\n};\n")
    set_target_properties(${name}_shared PROPERTIES
        OUTPUT_NAME ${name}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        LINK_DEPENDS ${script})
    target_link_options(${name}_shared PRIVATE -Wl,--version-script=${script})
    # A sanitizer's runtime lives in the executable, so its symbols are
    # undefined in an instrumented shared library.
    if(arg_DEFINED AND NOT BITNAMES_SANITIZE)
        target_link_options(${name}_shared PRIVATE -Wl,-z,defs)
    endif()
endfunction()
