# Debian packages with CPack (`cmake --build build --target package`):
#   pedweb-server  the application server as a systemd service
#   pedweb-sync    the shop connector as a systemd service, on the server's
#                  user, settings, key and private library
#   pedweb-host    the desktop host with the module
# The programs find their private libraries from their own place.
set(PEDWEB_SERVER_LIBDIR lib/pedweb-server)

set_target_properties(pedweb-server pedweb-sync PROPERTIES INSTALL_RPATH "$ORIGIN/../${PEDWEB_SERVER_LIBDIR}")
set_target_properties(pedweb-host PROPERTIES INSTALL_RPATH "$ORIGIN/../${PEDWEB_PRIVATE_LIBDIR}")
set_target_properties(pedweb_data pedweb_ui pedweb_hostfw ped14000 PROPERTIES INSTALL_RPATH "$ORIGIN")

set(pkg ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg})
# The changelog carries this build's version: cmake/BuildVersion.cmake
# writes it at every build.
# The manual pages, made at build time from docs/man/*.1.in: the server's
# and the connector's OPTIONS come from the programs' own option tables.
set(pedweb_pages)
foreach(page pedweb-server pedweb-sync pedweb-host)
  set(program "")
  set(program_dependency "")
  if(NOT page STREQUAL pedweb-host)
    set(program $<TARGET_FILE:${page}>)
    set(program_dependency ${page})
  endif()
  add_custom_command(OUTPUT ${pkg}/${page}.1.gz
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in
            -DOUTPUT=${pkg}/${page}.1.gz -DVERSION_FILE=${CMAKE_BINARY_DIR}/generated/version.txt
            -DPROGRAM=${program} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
            ${CMAKE_BINARY_DIR}/generated/version.txt ${program_dependency}
    COMMENT "Manual page ${page}(1)"
    VERBATIM)
  list(APPEND pedweb_pages ${pkg}/${page}.1.gz)
endforeach()
add_custom_target(pedweb_manual_pages ALL DEPENDS ${pedweb_pages})
add_dependencies(pedweb_manual_pages pedweb_version_stamp)

# The server.
install(TARGETS pedweb-server RUNTIME DESTINATION bin COMPONENT server)
install(TARGETS pedweb_data LIBRARY DESTINATION ${PEDWEB_SERVER_LIBDIR} NAMELINK_SKIP COMPONENT server)
install(FILES packaging/pedweb-server.service DESTINATION /lib/systemd/system COMPONENT server)
install(FILES packaging/pedweb-server.sysusers DESTINATION lib/sysusers.d
        RENAME pedweb-server.conf COMPONENT server)
install(FILES packaging/pedweb-server.tmpfiles DESTINATION lib/tmpfiles.d
        RENAME pedweb-server.conf COMPONENT server)
install(FILES packaging/pedweb-server.conf DESTINATION /etc/pedweb COMPONENT server)
install(FILES ${pkg}/pedweb-server.1.gz DESTINATION share/man/man1 COMPONENT server)
install(FILES packaging/copyright ${pkg}/changelog.Debian.gz docs/operations.md docs/server.md
              docs/deployment.md docs/settings.md deploy/haproxy.cfg
        DESTINATION share/doc/pedweb-server COMPONENT server)

# The shop connector.
install(TARGETS pedweb-sync RUNTIME DESTINATION bin COMPONENT sync)
install(FILES packaging/pedweb-sync.service DESTINATION /lib/systemd/system COMPONENT sync)
install(FILES packaging/pedweb-sync.conf DESTINATION /etc/pedweb COMPONENT sync)
install(FILES ${pkg}/pedweb-sync.1.gz DESTINATION share/man/man1 COMPONENT sync)
install(FILES packaging/copyright ${pkg}/changelog.Debian.gz docs/sync.md
        DESTINATION share/doc/pedweb-sync COMPONENT sync)

# The host and its module.
install(TARGETS pedweb-host RUNTIME DESTINATION bin COMPONENT host)
install(TARGETS pedweb_data pedweb_ui pedweb_hostfw ped14000
        LIBRARY DESTINATION ${PEDWEB_PRIVATE_LIBDIR} NAMELINK_SKIP COMPONENT host)
install(FILES packaging/pedweb-host.desktop DESTINATION share/applications COMPONENT host)
install(FILES data/icons/pedweb.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT host)
install(FILES ${pkg}/pedweb-host.1.gz DESTINATION share/man/man1 COMPONENT host)
install(FILES packaging/copyright ${pkg}/changelog.Debian.gz
        DESTINATION share/doc/pedweb-host COMPONENT host)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pedweb)
# The version of the build being packaged, read when the packages are made
# (cmake/PackageVersion.cmake.in), not the one of the last configure.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/cmake/PackageVersion.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/PackageVersion.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/PackageVersion.cmake)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "pedweb developers <equipe@pedweb.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL server sync host)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pedweb-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "application server of the web-order parameter screens\n"
    "Serves the remote methods of the web-order parameter screens over\n"
    "JSON-RPC on HTTP from a SQLite file or a PostgreSQL database, as a\n"
    "hardened systemd service running as its own system user.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "systemd | systemd-standalone-sysusers")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/server/conffiles
    ${CMAKE_SOURCE_DIR}/packaging/server/postinst
    ${CMAKE_SOURCE_DIR}/packaging/server/prerm
    ${CMAKE_SOURCE_DIR}/packaging/server/postrm)

# A package of its own: a store served by several servers wants one
# connector, on one machine, and a desk-side server may want none; it shares
# the server's user, settings file, key and library, so it goes with the
# same version of the server's package.
set(CPACK_DEBIAN_SYNC_PACKAGE_NAME pedweb-sync)
set(CPACK_DEBIAN_SYNC_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SYNC_DESCRIPTION
    "shop connector of the web-order parameter screens\n"
    "Sends the products and clients attached to each web-service record to\n"
    "its shop's REST API and brings the shop's orders into the store of\n"
    "pedweb-server, as a hardened systemd service that runs every few\n"
    "minutes with the server's user, settings and key.")
# (its exact version and tzdata, for the shops' time zones:
# cmake/PackageVersion.cmake.in)
set(CPACK_DEBIAN_SYNC_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/sync/conffiles
    ${CMAKE_SOURCE_DIR}/packaging/sync/postinst
    ${CMAKE_SOURCE_DIR}/packaging/sync/prerm
    ${CMAKE_SOURCE_DIR}/packaging/sync/postrm)

set(CPACK_DEBIAN_HOST_PACKAGE_NAME pedweb-host)
set(CPACK_COMPONENT_HOST_DESCRIPTION
    "desktop host of the web-order parameter screens\n"
    "The desktop program that loads the web-order parameter screens' module\n"
    "and shows them; on its own it runs on a per-user database with the\n"
    "application server in process, or it connects to a pedweb-server.")
# The Qt platform plugins are loaded at run time, not linked.
set(CPACK_DEBIAN_HOST_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_HOST_PACKAGE_RECOMMENDS "fonts-dejavu-core")

include(CPack)
