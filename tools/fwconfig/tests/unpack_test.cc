// SPDX-License-Identifier: BSD-3-Clause
// unpack_test.cc: placeholder
#include <gtest/gtest.h>
