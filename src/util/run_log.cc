// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/run_log.h"

#include <cstdint>

#include "util/date_text.h"

namespace vantrim {
namespace {

#ifdef _WIN32
// Writes the run's log through the host's file calls, one appended write per line, and renders
// dates for it. Header and Text build finished lines and hand them to Append, which adds the line
// end and keeps the first failure until TakeWriteFailure passes it on once. A zero handle_ stands
// for a closed log: after a failed Open, lines are dropped without an error.
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// 0 for Sunday: the days since 1970-01-01, a Thursday, in the proleptic Gregorian calendar.
int Weekday(int year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int64_t days = era * 146097 + dayOfEra - 719468;
  // The second modulo lifts negative remainders: 1969-12-27 is day -5, which gives -1, then 6,
  // Saturday. For 2026-12-25, day 20812, (20812 + 4) % 7 is 5, Friday.
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

}  // namespace

std::string LogDate(const LocalDateTime& moment) {
  // A month outside 1 to 12 is shown as January, and the weekday is reckoned for that month too,
  // so the two agree.
  const int month = moment.month >= 1 && moment.month <= 12 ? moment.month : 1;
  return std::string(kWeekdays[Weekday(moment.year, month, moment.day)]) + " " +
         TwoDigits(moment.day) + " " + std::string(MonthName(month)) + " " +
         std::to_string(moment.year);
}

RunLog::~RunLog() {
  if (handle_ != 0) (void)host_.Close(handle_);
}

DosError RunLog::Open(const std::string& path) {
  path_ = path;
  const DosError error = host_.Open(HostPath(path), HostOpenMode::kAppend, handle_);
  if (error != kDosOk) handle_ = 0;
  return error;
}

void RunLog::Header(std::string_view version, std::string_view note) {
  Append("----------  " + LogDate(host_.Now()) + ", Vantrim " + std::string(version) +
         std::string(note));
}

void RunLog::Text(std::string_view text, char level) {
  if (handle_ == 0) return;
  // Taken once, so that all lines of one text bear the same time.
  const LocalDateTime now = host_.Now();
  const std::string stamp = std::string(1, level) + " " + TwoDigits(now.day) + " " +
                            std::string(MonthName(now.month)) + " " + TwoDigits(now.hour) + ":" +
                            TwoDigits(now.minute) + ":" + TwoDigits(now.second) + " [" +
                            std::to_string(host_.ProcessId()) + "] ";
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    // The CR and the LF of a pair each end a piece; the empty piece between them is dropped here.
    if (!line.empty()) Append(stamp + std::string(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

bool RunLog::TakeWriteFailure(std::string& reason) {
  if (!writeFailed_ || writeFailureTold_) return false;
  writeFailureTold_ = true;
  reason = writeFailure_;
  return true;
}

void RunLog::Append(const std::string& line) {
  if (handle_ == 0) return;
  // One write for the whole line: opened to append, the system puts it at the end as it stands
  // then, between the lines of any other process writing the same log.
  const std::string bytes = line + kLineEnd;
  std::size_t done = 0;
  const DosError error =
      host_.Write(handle_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), done);
  if ((error == kDosOk && done == bytes.size()) || writeFailed_) return;
  writeFailed_ = true;
  writeFailure_ = host_.FailureReason(error != kDosOk ? error : kDosDiskFull);
}

}  // namespace vantrim
