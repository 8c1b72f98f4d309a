// SPDX-License-Identifier: BSD-3-Clause
// files.h: the tool's file handling, by concern, for callers that use
// several: bounded reads (input.h), the content root (content_root.h),
// one-step writes and standard output (output.h), temporary names and the
// signals that remove them (temporary.h), and the unpack tree
// (unpack_tree.h). Together they keep hostile input from making the tool
// read, allocate or write more than it should, and leave nothing half done
// behind on a failure or a signal.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_FILES_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_FILES_H_

#include "content_root.h"
#include "input.h"
#include "output.h"
#include "temporary.h"
#include "unpack_tree.h"

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_FILES_H_
