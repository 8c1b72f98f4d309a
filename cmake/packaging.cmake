# Debian packages of the library, one set per architecture of the build:
#
#   libvantor-wifi-firmware-config-info      the shared object (component
#                                            runtime), what the device installs
#   libvantor-wifi-firmware-config-info-dev  the header, the schema, the CMake
#                                            package and the pkg-config file
#                                            (component dev)
#   fwconfig                                 the workstation tool, its manual
#                                            page and bash completion
#                                            (component tools)
#
# cpack -G DEB in a build directory makes all three (fwconfig only when the
# tool is built). The runtime package depends on
# Debian's libprotobuf-lite32 of release 21.12 exactly (any Debian revision):
# the classes follow that release's generated-class contract, so another
# release of the runtime is refused at install rather than misbehaving at
# run time.
if(NOT VANTOR_WIFI_INSTALL)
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
set(VANTOR_WIFI_DEB_RELEASE 1)
set(VANTOR_WIFI_DEB_VERSION ${PROJECT_VERSION}-${VANTOR_WIFI_DEB_RELEASE})
# ">= 3.21.12, << 3.21.13" admits every Debian revision of 21.12
# (3.21.12-3, 3.21.12-3+deb12u1, ...) and nothing else.
set(VANTOR_WIFI_PROTOBUF_RANGE_RUNTIME
    "libprotobuf-lite32 (>= 3.21.12), libprotobuf-lite32 (<< 3.21.13)")
set(VANTOR_WIFI_PROTOBUF_RANGE_DEV
    "libprotobuf-dev (>= 3.21.12), libprotobuf-dev (<< 3.21.13)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor-wifi-firmware-config-info)
set(CPACK_PACKAGE_VENDOR Vantor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VANTOR_WIFI_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# The device installs the runtime package alone; fwconfig is a package of its
# own for workstations.
set(CPACK_COMPONENTS_ALL runtime dev)
if(TARGET fwconfig)
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The device gets the library without its debugging information; the build
# tree keeps the unstripped one.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VANTOR_WIFI_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VANTOR_WIFI_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VANTOR_WIFI_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${VANTOR_WIFI_DEB_RUNTIME})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The first line of each description is the package's synopsis.
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "WiFi firmware configuration records (shared library)\n"
  "Typed records FirmwareConfigInfo, FirmwareVersionList and ConfigFile with\n"
  "their protobuf wire encoding, on protobuf 3.21.12's lite runtime.")
# dpkg-shlibdeps adds the C and C++ runtimes at the versions the symbols
# need; the protobuf range is ours, narrower than what its shlibs file says.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS ${VANTOR_WIFI_PROTOBUF_RANGE_RUNTIME})

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${VANTOR_WIFI_DEB_DEV})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
  "WiFi firmware configuration records (development files)\n"
  "The header, the schema, the CMake package and the pkg-config file of\n"
  "vantor_wifi_firmware_config_info_cc_proto.so.")
# The header includes protobuf's, and both package files find
# protobuf-lite through pkg-config.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "${VANTOR_WIFI_DEB_RUNTIME} (= ${VANTOR_WIFI_DEB_VERSION}), ${VANTOR_WIFI_PROTOBUF_RANGE_DEV}, pkg-config")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME fwconfig)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
string(CONCAT CPACK_DEBIAN_TOOLS_DESCRIPTION
  "pack, inspect and unpack WiFi firmware configuration blobs\n"
  "fwconfig builds configuration blobs from a JSON manifest, shows and checks\n"
  "them, and unpacks their files; with its manual page and bash completion.")
# The C and C++ runtimes come from dpkg-shlibdeps; the library from the
# package of the same build, whose own dependency pins protobuf.
set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS
    "${VANTOR_WIFI_DEB_RUNTIME} (= ${VANTOR_WIFI_DEB_VERSION})")

include(CPack)
