# cmake --install: headers, static and shared libraries, a CMake package
# (find_package(asn1_bitnames) -> bitnames::bitnames, bitnames::host and their
# _shared forms) and pkg-config files (bitnames, bitnames-host).
include(CMakePackageConfigHelpers)

set_target_properties(bitnames PROPERTIES EXPORT_NAME bitnames)
set_target_properties(bitnames_shared PROPERTIES EXPORT_NAME bitnames_shared)
set_target_properties(bitnames_host PROPERTIES EXPORT_NAME host)
set_target_properties(bitnames_host_shared PROPERTIES EXPORT_NAME host_shared)

install(TARGETS bitnames bitnames_shared bitnames_host bitnames_host_shared
    EXPORT asn1_bitnames-targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES include/asn1.h include/bio.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY host/include/bitnames_host DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/asn1_bitnames)
install(EXPORT asn1_bitnames-targets NAMESPACE bitnames:: DESTINATION ${package_dir})
configure_package_config_file(cmake/asn1_bitnames-config.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config-version.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/asn1_bitnames-config-version.cmake DESTINATION ${package_dir})

foreach(pc bitnames bitnames-host)
    configure_file(cmake/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
