# SPDX-License-Identifier: BSD-3-Clause
# Debian packages of the library, one set per architecture of the build:
#
#   libvantor-wifi-firmware-config-info      the shared object (component
#                                            runtime), what the device
#                                            installs; Multi-Arch: same
#   libvantor-wifi-firmware-config-info-dev  the header, the schema, the CMake
#                                            package and the pkg-config file
#                                            (component dev); Multi-Arch: same
#   fwconfig                                 the workstation tool, its manual
#                                            page and bash completion
#                                            (component tools)
#
# cpack -G DEB in the build of a package preset makes all three (fwconfig
# only when the tool is built). The package-host and package-aarch64 presets
# configure for the prefix /usr with lib/<triplet> as the library directory,
# as Debian's own builds do (GNUInstallDirs would not choose it for a cross
# build): the library, its CMake package and its pkg-config file go in the
# multiarch directory, so the amd64 and arm64 packages install side by side.
#
# What only a Debian package carries (copyright, changelog.Debian.gz, lintian
# overrides) is installed with EXCLUDE_FROM_ALL: cpack installs each
# component on its own and gets them, cmake --install into a prefix does not.
if(NOT VANTOR_WIFI_INSTALL)
  return()
endif()
# Where the library goes and whether fwconfig has a run path are settled at
# configure time, for the configured prefix.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "packaging: configured for ${CMAKE_INSTALL_PREFIX}, not "
                 "/usr; the Debian packages come from the package-host and "
                 "package-aarch64 presets")
  return()
endif()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(VANTOR_WIFI_DEB_ARCH amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(VANTOR_WIFI_DEB_ARCH arm64)
else()
  message(STATUS "packaging: no Debian architecture for "
                 "${CMAKE_SYSTEM_PROCESSOR}; cpack is not set up")
  return()
endif()

set(VANTOR_WIFI_PACKAGE_MAINTAINER
    "Vantor wireless platform team <wireless-platform@vantor.invalid>"
    CACHE STRING "Maintainer field of the Debian packages")

set(VANTOR_WIFI_DEB_RUNTIME libvantor-wifi-firmware-config-info)
set(VANTOR_WIFI_DEB_DEV libvantor-wifi-firmware-config-info-dev)
set(VANTOR_WIFI_DEB_TOOLS fwconfig)
set(VANTOR_WIFI_DEB_DIR ${PROJECT_SOURCE_DIR}/packaging/deb)

# ------------------------------------------------------ version, changelog --
# The changelog's newest entry gives the Debian revision; its upstream part
# must be the project's version, so the two cannot drift apart.
set(VANTOR_WIFI_DEB_CHANGELOG ${VANTOR_WIFI_DEB_DIR}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${VANTOR_WIFI_DEB_CHANGELOG} ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${VANTOR_WIFI_DEB_CHANGELOG} VANTOR_WIFI_DEB_TOP LIMIT_COUNT 1)
if(NOT VANTOR_WIFI_DEB_TOP MATCHES "^[a-z0-9.+-]+ \\(([^)-]+)-([^)]+)\\) ")
  message(FATAL_ERROR "packaging: ${VANTOR_WIFI_DEB_CHANGELOG} does not "
                      "start with 'source (version-revision) ...'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging: the changelog's newest entry is for "
                      "${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()
set(VANTOR_WIFI_DEB_RELEASE ${CMAKE_MATCH_2})
set(VANTOR_WIFI_DEB_VERSION ${PROJECT_VERSION}-${VANTOR_WIFI_DEB_RELEASE})
# The same entry's date is the packages' time (SOURCE_DATE_EPOCH, unless the
# environment sets one): every file and archive member carries it, so the
# packages are the same bytes whenever they are built.
execute_process(
  COMMAND dpkg-parsechangelog -l ${VANTOR_WIFI_DEB_CHANGELOG} -S Timestamp
  OUTPUT_VARIABLE VANTOR_WIFI_DEB_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)

# gzip -n leaves out the name and time stamp: Multi-Arch: same packages must
# ship byte-identical shared files, and the build must be reproducible.
set(VANTOR_WIFI_DEB_BUILD ${PROJECT_BINARY_DIR}/deb)
add_custom_command(
  OUTPUT ${VANTOR_WIFI_DEB_BUILD}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${VANTOR_WIFI_DEB_CHANGELOG}
          ${VANTOR_WIFI_DEB_BUILD}/changelog.Debian
  COMMAND gzip -9nf ${VANTOR_WIFI_DEB_BUILD}/changelog.Debian
  DEPENDS ${VANTOR_WIFI_DEB_CHANGELOG}
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(vantor_wifi_deb_changelog ALL
  DEPENDS ${VANTOR_WIFI_DEB_BUILD}/changelog.Debian.gz)

# ---------------------------------------------------------------- copyright --
# Debian's machine-readable copyright file, made from LICENSE: its first line
# is the copyright notice, the rest the licence text, which the format wants
# indented by one space with " ." for an empty line.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE VANTOR_WIFI_LICENSE_TEXT)
if(NOT VANTOR_WIFI_LICENSE_TEXT MATCHES "^Copyright ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "packaging: LICENSE does not start with its copyright line")
endif()
set(VANTOR_WIFI_COPYRIGHT ${CMAKE_MATCH_1})
string(REPLACE "\n\n" "\n.\n" VANTOR_WIFI_LICENSE_TEXT "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " VANTOR_WIFI_LICENSE_TEXT " ${VANTOR_WIFI_LICENSE_TEXT}")
configure_file(${VANTOR_WIFI_DEB_DIR}/copyright.in
               ${VANTOR_WIFI_DEB_BUILD}/copyright @ONLY)

set(VANTOR_WIFI_DEB_COMPONENT_runtime ${VANTOR_WIFI_DEB_RUNTIME})
set(VANTOR_WIFI_DEB_COMPONENT_dev ${VANTOR_WIFI_DEB_DEV})
set(VANTOR_WIFI_DEB_COMPONENT_tools ${VANTOR_WIFI_DEB_TOOLS})
set(VANTOR_WIFI_DEB_COMPONENTS runtime dev)
if(TARGET fwconfig)
  list(APPEND VANTOR_WIFI_DEB_COMPONENTS tools)
endif()
foreach(component IN LISTS VANTOR_WIFI_DEB_COMPONENTS)
  set(package ${VANTOR_WIFI_DEB_COMPONENT_${component}})
  install(FILES ${VANTOR_WIFI_DEB_BUILD}/copyright
                ${VANTOR_WIFI_DEB_BUILD}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(EXISTS ${VANTOR_WIFI_DEB_DIR}/${package}.lintian-overrides)
    install(FILES ${VANTOR_WIFI_DEB_DIR}/${package}.lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
      RENAME ${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

# ------------------------------------------------------------------- cpack --
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor-wifi-firmware-config-info)
set(CPACK_PACKAGE_VENDOR Vantor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VANTOR_WIFI_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# The device installs the runtime package alone; fwconfig is a package of its
# own for workstations.
set(CPACK_COMPONENTS_ALL ${VANTOR_WIFI_DEB_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The device gets the library without its debugging information, which goes
# in a debug-symbol package of its own (-dbgsym, a .ddeb as Debian names
# them) for the library and for fwconfig: cpack splits each binary with
# objcopy into /usr/lib/debug/.build-id/XX/REST.debug and strips it. It
# needs the files unstripped, so cpack's own strip stays off, and the
# target's binutils for a cross build.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_RUNTIME_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_TOOLS_DEBUGINFO_PACKAGE ON)
set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})
# Debian's strip also drops the .comment section (the compiler's and the
# linker's names and versions), which objcopy --strip-unneeded keeps; it
# goes at install time, before cpack splits the files.
set(VANTOR_WIFI_DEB_STRIPPED_runtime ${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${VANTOR_WIFI_LIB}>)
set(VANTOR_WIFI_DEB_STRIPPED_tools ${CMAKE_INSTALL_BINDIR}/fwconfig)
foreach(component IN ITEMS runtime tools)
  if(component IN_LIST VANTOR_WIFI_DEB_COMPONENTS)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTOR_WIFI_DEB_STRIPPED_${component}}\"
      COMMAND_ERROR_IS_FATAL ANY)"
      COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VANTOR_WIFI_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VANTOR_WIFI_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VANTOR_WIFI_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${VANTOR_WIFI_DEB_RUNTIME})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The first line of each description is the package's synopsis.
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "Wi-Fi firmware configuration records (shared library)\n"
  "Typed records FirmwareConfigInfo, FirmwareVersionList and ConfigFile with\n"
  "their protobuf wire encoding, on protobuf 3.21.12's lite runtime.")
# libc's ldconfig trigger refreshes the loader's cache once per dpkg run.
# The symbols file and the Depends come from dpkg-gensymbols and
# dpkg-shlibdeps, run on the built library at cpack time (deb-runtime.cmake
# below): cpack's own run of dpkg-shlibdeps would also write postinst and
# postrm scripts that call ldconfig.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${VANTOR_WIFI_DEB_DIR}/triggers ${VANTOR_WIFI_DEB_BUILD}/symbols)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${VANTOR_WIFI_DEB_DEV})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
  "Wi-Fi firmware configuration records (development files)\n"
  "The header, the schema, the CMake package and the pkg-config file of\n"
  "vantor_wifi_firmware_config_info_cc_proto.so.")
# The header includes protobuf's; the CMake package finds it with CMake's
# own module, the .pc file names protobuf-lite's, and whoever reads a .pc
# file brings pkg-config. The header and the package files refuse any
# release but 21.12 at build time.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "${VANTOR_WIFI_DEB_RUNTIME} (= ${VANTOR_WIFI_DEB_VERSION}), libprotobuf-dev (>= 3.21.12)")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${VANTOR_WIFI_DEB_TOOLS})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
string(CONCAT CPACK_DEBIAN_TOOLS_DESCRIPTION
  "pack, inspect and unpack Wi-Fi firmware configuration blobs\n"
  "fwconfig builds configuration blobs from a JSON manifest, shows and checks\n"
  "them, and unpacks their files; with its manual page and bash completion.")
# The C and C++ runtimes come from dpkg-shlibdeps, which finds the library in
# the build tree and, knowing no package of it, leaves it to the explicit
# dependency on the package of the same build.
set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS
    "${VANTOR_WIFI_DEB_RUNTIME} (= ${VANTOR_WIFI_DEB_VERSION})")
# The packaged tool is linked as it is installed, without the build tree's
# run path: that path would be in the file when the linker computes its
# build ID, so a checkout elsewhere would package other bytes. The build
# tree runs it with the library's folder in LD_LIBRARY_PATH.
if(TARGET fwconfig AND VANTOR_WIFI_INSTALL_RPATH STREQUAL "")
  set_target_properties(fwconfig PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
endif()

configure_file(${PROJECT_SOURCE_DIR}/cmake/deb-runtime.cmake.in
               ${VANTOR_WIFI_DEB_BUILD}/deb-runtime.cmake.gen @ONLY)
file(GENERATE OUTPUT ${VANTOR_WIFI_DEB_BUILD}/deb-runtime.cmake
  INPUT ${VANTOR_WIFI_DEB_BUILD}/deb-runtime.cmake.gen)
set(CPACK_PROJECT_CONFIG_FILE ${VANTOR_WIFI_DEB_BUILD}/deb-runtime.cmake)

# The library and its development files install side by side for amd64 and
# arm64 (for cross builds): their shared files are the same for both.
set(VANTOR_WIFI_DEB_MULTIARCH_SAME ${VANTOR_WIFI_DEB_RUNTIME} ${VANTOR_WIFI_DEB_DEV}
    ${VANTOR_WIFI_DEB_RUNTIME}-dbgsym)
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb-multiarch.cmake.in
               ${VANTOR_WIFI_DEB_BUILD}/deb-multiarch.cmake @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb-dbgsym.cmake.in
               ${VANTOR_WIFI_DEB_BUILD}/deb-dbgsym.cmake @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${VANTOR_WIFI_DEB_BUILD}/deb-dbgsym.cmake
                             ${VANTOR_WIFI_DEB_BUILD}/deb-multiarch.cmake)

include(CPack)
