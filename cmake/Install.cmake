# cmake --install: the module (headers, static and shared library, the CMake
# package asn1_bitnames -> bitnames::bitnames and bitnames::bitnames_shared,
# bitnames.pc) and, with BITNAMES_INSTALL_HOST, the stand-in host
# (bitnames::host, bitnames::host_shared, bitnames-host.pc). Headers go under
# include/bitnames, which the package and the .pc files add to the include
# path, so that asn1.h and bio.h shadow no other library's headers.
# Components: module, host, tool, so that a package can take the module alone.
include(CMakePackageConfigHelpers)

set(header_dir ${CMAKE_INSTALL_INCLUDEDIR}/bitnames)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/asn1_bitnames)
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# The .pc files find the prefix from where they lie, so that the installed
# tree can be moved: one level up per component of the library directory
# (lib/pkgconfig, or lib/x86_64-linux-gnu/pkgconfig on multiarch systems).
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")

# Installs the manual page man/`page` in `component`, and for every further
# name its .Nm lines give, a page of that name that sources it, so that
# `man ASN1_BIT_STRING_num_asc` finds the page of ASN1_BIT_STRING_name_print.
function(bitnames_install_man component page)
    string(REGEX MATCH "[0-9]$" section ${page})
    get_filename_component(main ${page} NAME_WE)
    set(dir ${CMAKE_INSTALL_MANDIR}/man${section})
    install(FILES man/${page} DESTINATION ${dir} COMPONENT ${component})
    file(STRINGS man/${page} lines REGEX "^\\.Nm [A-Za-z0-9_]+")
    foreach(line ${lines})
        string(REGEX REPLACE "^\\.Nm ([A-Za-z0-9_]+).*" "\\1" name "${line}")
        if(NOT name STREQUAL main)
            file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section} ".so man${section}/${page}\n")
            install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section} DESTINATION ${dir}
                COMPONENT ${component})
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/${page})
endfunction()

# `targets` with their export set `set`, its package file, and the .pc file
# made from cmake/`pc`.pc.in, all in `component`.
function(bitnames_install component set pc)
    install(TARGETS ${ARGN} EXPORT ${set} COMPONENT ${component}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT ${component})
    install(EXPORT ${set} NAMESPACE bitnames:: DESTINATION ${package_dir} COMPONENT ${component})
    configure_file(cmake/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${pkgconfig_dir}
        COMPONENT ${component})
endfunction()

bitnames_install(module asn1_bitnames-targets bitnames bitnames bitnames_shared)
install(FILES include/asn1.h include/bio.h ${PROJECT_BINARY_DIR}/include/bitnames_version.h
    DESTINATION ${header_dir} COMPONENT module)
configure_package_config_file(cmake/asn1_bitnames-config.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config-version.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config-version.cmake
    DESTINATION ${package_dir} COMPONENT module)
bitnames_install_man(module ASN1_BIT_STRING_name_print.3)

if(BITNAMES_INSTALL_HOST)
    bitnames_install(host asn1_bitnames-host-targets bitnames-host bitnames_host
        bitnames_host_shared)
    install(DIRECTORY host/include/bitnames_host DESTINATION ${header_dir} COMPONENT host)
    bitnames_install_man(host ASN1_BIT_STRING_new.3)
    bitnames_install_man(host BIO_new_mem.3)
endif()
