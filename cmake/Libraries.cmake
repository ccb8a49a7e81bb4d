include(GNUInstallDirs)

# Makes a static library `name` and a shared library `name`_shared (both
# files called lib`name`) from the object library `objects`, whose compile
# options they share; `includes` (a ;-list) is where their headers live in
# the source tree. The shared one exports exactly the symbols listed one per
# line in `exports`. With DEFINED, the shared one is linked with -z defs, so
# that it leaves nothing undefined beyond the C library. Both are known as
# bitnames::`alias` and bitnames::`alias`_shared, in the build tree and
# installed (ALIAS: `alias`, by default `name`).
function(bitnames_libraries name objects includes exports)
    cmake_parse_arguments(PARSE_ARGV 4 arg "DEFINED" "ALIAS" "")
    if(NOT arg_ALIAS)
        set(arg_ALIAS ${name})
    endif()
    add_library(${name} STATIC $<TARGET_OBJECTS:${objects}>)
    add_library(${name}_shared SHARED $<TARGET_OBJECTS:${objects}>)
    add_library(bitnames::${arg_ALIAS} ALIAS ${name})
    add_library(bitnames::${arg_ALIAS}_shared ALIAS ${name}_shared)
    set_target_properties(${name} PROPERTIES EXPORT_NAME ${arg_ALIAS})
    set_target_properties(${name}_shared PROPERTIES EXPORT_NAME ${arg_ALIAS}_shared)
    target_include_directories(${objects} PUBLIC ${includes})
    foreach(target ${name} ${name}_shared)
        foreach(dir ${includes})
            target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${dir}>)
        endforeach()
        target_include_directories(${target} INTERFACE
            $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/bitnames>)
    endforeach()

    # Read at configure time: editing the list must configure again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${exports})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${exports} symbols)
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
