# cmake --install, in components a package can take apart:
#  - module: libbitnames (static and shared), its headers, the CMake package
#    asn1_bitnames (bitnames::bitnames, bitnames::bitnames_shared), bitnames.pc;
#  - host (with BITNAMES_INSTALL_HOST): the stand-in, bitnames::host,
#    bitnames::host_shared, bitnames-host.pc;
#  - tables: the bit-name tables, bitnames::tables, bitnames::tables_shared,
#    bitnames-tables.pc;
#  - tool (when it is built): the bitnames tool, bitnames::tool.
# Each with its manual pages. The stand-in's functions bear a host library's
# names, and that library may keep its own pages of them in the same man3: the
# stand-in's page is bitnames-host(3), under none of them. Headers go under
# include/bitnames, which the package and the .pc files put on the include path.
include(CMakePackageConfigHelpers)

set(header_dir ${CMAKE_INSTALL_INCLUDEDIR}/bitnames)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/asn1_bitnames)
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# The .pc files find the prefix from where they lie, so that the installed
# tree can be moved: one level up per component of the library directory
# (lib/pkgconfig, or lib/x86_64-linux-gnu/pkgconfig on multiarch systems).
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")

# bitnames_install_man(COMPONENT component PAGE page)
# Installs the manual page man/`page` in `component`, and for every further
# name its .Nm lines give, a symbolic link of that name to it, so that
# `man ASN1_BIT_STRING_num_asc` finds the page of ASN1_BIT_STRING_name_print.
function(bitnames_install_man)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "COMPONENT;PAGE" "")
    string(REGEX MATCH "[0-9]$" section ${arg_PAGE})
    get_filename_component(main ${arg_PAGE} NAME_WE)
    set(dir ${CMAKE_INSTALL_MANDIR}/man${section})
    install(FILES man/${arg_PAGE} DESTINATION ${dir} COMPONENT ${arg_COMPONENT})
    file(STRINGS man/${arg_PAGE} lines REGEX "^\\.Nm [A-Za-z0-9_-]+")
    foreach(line ${lines})
        string(REGEX REPLACE "^\\.Nm ([A-Za-z0-9_-]+).*" "\\1" name "${line}")
        if(NOT name STREQUAL main)
            set(link ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section})
            file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man)
            file(CREATE_LINK ${arg_PAGE} ${link} SYMBOLIC)
            install(FILES ${link} DESTINATION ${dir} COMPONENT ${arg_COMPONENT})
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/man/${arg_PAGE})
endfunction()

# bitnames_install(COMPONENT component NAME name [PC pc])
# Installs, in `component`, the libraries `name` and `name`_shared and their
# headers (bitnames_libraries) with the export set asn1_bitnames-`component`-targets,
# and the .pc file made from cmake/`pc`.pc.in.
function(bitnames_install)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "COMPONENT;NAME;PC" "")
    set(set asn1_bitnames-${arg_COMPONENT}-targets)
    install(TARGETS ${arg_NAME} ${arg_NAME}_shared ${arg_NAME}_headers EXPORT ${set}
        COMPONENT ${arg_COMPONENT}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT ${arg_COMPONENT}
        FILE_SET HEADERS DESTINATION ${header_dir})
    install(EXPORT ${set} NAMESPACE bitnames:: DESTINATION ${package_dir}
        COMPONENT ${arg_COMPONENT})
    configure_file(cmake/${arg_PC}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${arg_PC}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${arg_PC}.pc DESTINATION ${pkgconfig_dir}
        COMPONENT ${arg_COMPONENT})
endfunction()

bitnames_install(COMPONENT module NAME bitnames PC bitnames)
configure_package_config_file(cmake/asn1_bitnames-config.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config-version.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config-version.cmake
    DESTINATION ${package_dir} COMPONENT module)
bitnames_install_man(COMPONENT module PAGE ASN1_BIT_STRING_name_print.3)

if(BITNAMES_INSTALL_HOST)
    bitnames_install(COMPONENT host NAME bitnames_host PC bitnames-host)
    bitnames_install_man(COMPONENT host PAGE bitnames-host.3)
endif()

bitnames_install(COMPONENT tables NAME bitnames_tables PC bitnames-tables)
bitnames_install_man(COMPONENT tables PAGE bitnames_key_usage.3)

if(TARGET bitnames_tool)
    install(TARGETS bitnames_tool EXPORT asn1_bitnames-tool-targets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
    install(EXPORT asn1_bitnames-tool-targets NAMESPACE bitnames:: DESTINATION ${package_dir}
        COMPONENT tool)
    bitnames_install_man(COMPONENT tool PAGE bitnames.1)
endif()
