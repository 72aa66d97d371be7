#!/usr/bin/env python3
"""Writes one FTS-0001 stored message shaped like vantrim's own, for trying a tosser by hand.

Debugging aid for the CrashMail interop test; the test itself never uses it. Example, a request
like vantrim's to AreaFix at 250/5 from 250/1 (attribute 385: Private, KillSent, Local):

  make_stored_message.py netmail/3.msg AreaFix SECRET 250/5 250/1 385 " -AREA1" " -AREA2"
"""
import struct
import sys
import time

MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()


def text_field(text, width):
    """The text, a NUL, then spaces to the width; a text of the width or more is cut, no NUL."""
    data = text.encode("latin-1")
    if len(data) >= width:
        return data[:width]
    return data + b"\0" + b" " * (width - len(data) - 1)


def net_node(address):
    net, node = address.split("/")
    return int(net), int(node)


def main():
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    path, to_name, subject, destination, origin, attribute = sys.argv[1:7]
    dest_net, dest_node = net_node(destination)
    orig_net, orig_node = net_node(origin)
    now = time.localtime()
    date = "%02d %s %02d  %02d:%02d:%02d" % (now.tm_mday, MONTHS[now.tm_mon - 1],
                                             now.tm_year % 100, now.tm_hour, now.tm_min,
                                             now.tm_sec)
    header = (text_field("Vantrim", 36) + text_field(to_name, 36) + text_field(subject, 72) +
              text_field(date, 20) +
              # timesRead, destNode, origNode, cost, origNet, destNet
              struct.pack("<6h", 0, dest_node, orig_node, 0, orig_net, dest_net) +
              b"\0" * 8 +
              # replyTo, attribute, nextReply
              struct.pack("<3h", 0, int(attribute), 0))
    assert len(header) == 190
    body = b"".join(line.encode("latin-1") + b"\r" for line in sys.argv[7:])
    body += b"\r" + b" --- Vantrim v0.02\r" + b"\0"
    with open(path, "wb") as message:
        message.write(header + body)


if __name__ == "__main__":
    main()
