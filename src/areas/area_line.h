// SPDX-License-Identifier: GPL-2.0-or-later
// One line of the areas file, read once: the record that every rule of the pass reads (the
// plan, the shared tags, the directory users, the protection of a stopped run's cleanup), and
// the form that makes it from the line's bytes. The form of "#directory TAG node" lines is the
// one the program reads; another file format is one more AreaLineForm.
#pragma once

#include <string_view>

#include "settings/control_settings.h"

namespace vantrim {

enum class AreaLineKind {
  kEmpty,        // nothing but blanks
  kComment,      // a line that begins with ";"
  kPassthrough,  // a passthrough area with its fields
  kMalformed,    // a passthrough line without its fields
  kOther,        // anything else: a local area, a message base, a line of another program's
};

// The fields of one trimmed line, as views into its bytes.
struct AreaLine {
  std::string_view bytes;  // the whole line, trimmed
  AreaLineKind kind = AreaLineKind::kEmpty;
  // A passthrough area's fields: its directory, its tag and its links (the node list, trimmed;
  // more than one node when it holds a space). Empty for the other kinds.
  std::string_view directory;
  std::string_view links;
  // The tag the line names, for any kind: a passthrough area's tag, the second word of another
  // line (see AreaLineForm); empty for an empty line, a comment, a malformed line or one word.
  std::string_view tag;
  // The path the line begins with, which it uses as a directory or stands in (a local area, a
  // message base given as a path prefix, a passthrough area's directory); empty for none.
  std::string_view path;
};

// How the lines of an areas file read: one implementation for each file format.
class AreaLineForm {
 public:
  virtual ~AreaLineForm() = default;
  // The record of `trimmed` (TrimmedView of a line). Pure: the views point into `trimmed`.
  virtual AreaLine Parse(std::string_view trimmed) const = 0;
};

// The areas file of "#directory TAG node" passthrough lines. A passthrough line is "#", the
// directory, spaces, the tag, spaces and the node list, only the space separating (a TAB is a
// byte of a field). Any line's path is its first word after a leading "#", "$" (a Squish base)
// or "!" (a JAM base): a path in double quotes, which may hold spaces, ends at its closing
// quote and is given without the quotes; any other ends at a space or a TAB. Any other line's
// tag is its second word, words ending at a space or a TAB.
const AreaLineForm& PassthroughLineForm();

// The form of the areas file that `settings` name: today always PassthroughLineForm. A second
// format is its own AreaLineForm, chosen here by the control-file keyword that names it.
const AreaLineForm& AreasFileForm(const ControlSettings& settings);

}  // namespace vantrim
