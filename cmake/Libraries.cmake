include(GNUInstallDirs)

# Makes a static library `name` and a shared library `name`_shared (both
# files called lib`name`) from the object library `objects`, whose compile
# options they share; `includes` (a ;-list) is where their headers live in
# the source tree. The shared one exports exactly the symbols listed one per
# line in `exports` and is linked with -z defs against the remaining
# arguments.
function(bitnames_libraries name objects includes exports)
    add_library(${name} STATIC $<TARGET_OBJECTS:${objects}>)
    add_library(${name}_shared SHARED $<TARGET_OBJECTS:${objects}>)
    target_include_directories(${objects} PUBLIC ${includes})
    foreach(target ${name} ${name}_shared)
        foreach(dir ${includes})
            target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${dir}>)
        endforeach()
        target_include_directories(${target} INTERFACE
            $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    endforeach()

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
    if(NOT BITNAMES_SANITIZE)
        target_link_options(${name}_shared PRIVATE -Wl,-z,defs)
    endif()
    target_link_libraries(${name}_shared PRIVATE ${ARGN})
endfunction()
