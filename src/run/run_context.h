// RunContext: every setting and table of one run, handed by reference to every phase.
#pragma once

#include <array>
#include <cstdint>

#include "areas/dropped_areas.h"
#include "areas/pending_areas_file.h"
#include "dos/dos_machine.h"
#include "netmail/message_header.h"
#include "netmail/message_writer.h"
#include "settings/control_settings.h"
#include "util/dos_file_routines.h"
#include "util/fixed_table.h"
#include "util/text.h"

namespace vantrim {

inline constexpr char kVersionString[] = "v0.02";

struct RunOptions {
  bool dryRun = false;  // plan and report, change nothing on disk
};

struct RunContext {
  explicit RunContext(DosMachine& dosMachine, RunOptions runOptions = {})
      : dos(dosMachine), files(dosMachine), options(runOptions) {}

  DosMachine& dos;
  DosFileRoutines files;
  RunOptions options;

  Text versionString;
  ControlSettings settings;
  PasswordTable passwordTable;
  ForwardQueueList forwardQueueList;
  DroppedAreaTable droppedAreaTable;
  MessageHeader messageHeader{};
  std::array<Text, 13> monthNames;  // 1..12; slot 0 unused
  int64_t nextMessageNumber = 0;    // goes on past 32767

  // Netmail: the message being written, from BeginMessage to EndMessage.
  OpenMessage openMessage;

  PendingAreasFile pendingAreas;
  // Set by any part of the run that could not do its job; the exit status is then 1.
  bool runFailed = false;
  // Set when a message could not be written: the areas file then stays as it was, so that the
  // next run drops the same areas and writes their netmail again.
  bool netmailIncomplete = false;
};

}  // namespace vantrim
