# SPDX-License-Identifier: BSD-3-Clause
# The hardening flags (and, at the end, the file-prefix maps) of every
# build the project makes: the tested presets, the Release build that
# bench/run measures and the package presets alike,
# for clang-14 (x86-64 and the aarch64 cross build) and g++ 12. They follow
# the OpenSSF compiler-options guide for C and C++ and Debian's
# dpkg-buildflags, each taken where the compiler implements it:
#
#   -Wformat=2 -Wimplicit-fallthrough -Werror=format-security
#   -Wconversion               with clang, sign conversions too; the code
#                              uses the right type, and casts only where a
#                              comment says why nothing is lost
#   -D_FORTIFY_SOURCE=3        checked memcpy/strcpy/snprintf... of known size
#   -D_GLIBCXX_ASSERTIONS      checked operator[], front(), back() of the
#                              standard containers (not in the library's
#                              own code: see below)
#   -fstack-protector-strong   a canary in every frame with an array or a
#                              local whose address is taken
#   -fstack-clash-protection   large frames probe each page (x86-64; clang
#                              14 does not implement it for aarch64)
#   -fcf-protection=full       endbr64 landing pads and shadow-stack marking
#   -mbranch-protection=standard  bti landing pads and paciasp/autiasp
#   -Wl,-z,relro -Wl,-z,now    relocations read-only after an eager binding
#   -Wl,-z,noexecstack -Wl,--as-needed -Wl,--no-copy-dt-needed-entries
#
# Left out: -fstrict-flex-arrays=3 (clang 16 and g++ 13 have it; neither
# compiler here does), -Wl,-z,nodlopen (the library is made to be loaded,
# dlopen included, and the tool is no shared object). The landing pads are
# in the project's own objects only: bookworm's start files (crt1.o,
# crti.o) carry no IBT/BTI property, so the linker leaves the final
# property note out, and forcing it (-z force-bti, -z force-ibt) would make
# a kernel that enforces it fault in start-file code.
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# Adds each flag the compiler accepts without a warning; a flag it does not
# know, or knows but ignores for this target (clang's "argument unused"),
# is left out.
function(vantor_wifi_harden_compile)
  foreach(flag IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "VANTOR_WIFI_HAS${flag}" var)
    check_cxx_compiler_flag("${flag} -Werror" ${var})
    if(${var})
      add_compile_options(${flag})
    endif()
  endforeach()
endfunction()

function(vantor_wifi_harden_link)
  foreach(flag IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "VANTOR_WIFI_HAS${flag}" var)
    check_linker_flag(CXX "${flag}" ${var})
    if(${var})
      add_link_options(${flag})
    endif()
  endforeach()
endfunction()

vantor_wifi_harden_compile(
  -Wformat -Wformat=2 -Wconversion -Wimplicit-fallthrough
  -Werror=format-security
  -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  vantor_wifi_harden_compile(-fcf-protection=full)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  vantor_wifi_harden_compile(-mbranch-protection=standard)
endif()
vantor_wifi_harden_link(
  -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack -Wl,--as-needed
  -Wl,--no-copy-dt-needed-entries)

# The standard containers' checks go everywhere but in the library's own
# code (targets with VANTOR_WIFI_NO_CONTAINER_CHECKS set): there they cost
# up to 14% more instructions on the parse rows of bench/RESULTS.md ("The
# cost of the hardening flags"), and the parse keeps its reads within the
# input by its own bounds, which the tests and fuzzers hold.
add_compile_definitions(
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:VANTOR_WIFI_NO_CONTAINER_CHECKS>>>:_GLIBCXX_ASSERTIONS>)
# With those checks, g++ 12 at -O3 warns of overlapping copies inside
# libstdc++'s own basic_string::insert ("literal" + std::string&&), a
# known false positive of its -Wrestrict (GCC bug 105329, fixed in 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
   CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
# FORTIFY needs the optimiser (glibc warns without it, and -Werror makes
# that fatal), so a Debug build goes without. The sanitizers go without it
# too: their interceptors check memcpy and the rest with the exact shadow
# bounds, and a fortified call (__memcpy_chk) would go around them. What
# level the toolchain's driver may have set is undone first, as the guide
# asks, so that a redefinition cannot warn.
if(NOT VANTOR_WIFI_SANITIZE)
  add_compile_options(-U_FORTIFY_SOURCE
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=3>)
endif()

# The source and build folders leave no trace in the objects (debug
# information, __FILE__), so two checkouts at different paths build the
# same bytes, and the same build IDs. The debug information names the
# sources under one fixed folder, which a debugger maps to a checkout of
# the same commit (README, "Debug symbols"). The presets build inside the
# source folder, which the first map then covers; a build folder elsewhere
# gets its own.
set(VANTOR_WIFI_SOURCE_PREFIX /usr/src/vantor-wifi-firmware-config-info)
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=${VANTOR_WIFI_SOURCE_PREFIX})
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE
           VANTOR_WIFI_BUILD_IN_SOURCE)
if(NOT VANTOR_WIFI_BUILD_IN_SOURCE)
  add_compile_options(
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=${VANTOR_WIFI_SOURCE_PREFIX}/build)
endif()
