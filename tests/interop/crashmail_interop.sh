#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Interop test against a tosser no one here wrote: Debian's CrashMail II.
#
# Our node 2:250/1 runs vantrim, which drops two passthrough areas fed only by 2:250/5 and writes
# an AreaFix unsubscribe request for them. A CrashMail set up as our node's tosser exports the
# request into a packet; a second CrashMail, set up as the uplink 2:250/5, tosses the packet and
# its AreaFix must detach us from exactly those two areas, keep our other links, and reply.
# The reply is tossed back into our netmail directory and checked there.
#
# Usage: crashmail_interop.sh path/to/vantrim
# Exit status: 0 passed, 1 failed (with the reason on stderr), 77 skipped (CrashMail missing).
# Set VANTRIM_INTEROP_KEEP=1 to keep the scratch directory for a look afterwards.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 path/to/vantrim" >&2
  exit 2
fi
vantrim=$(realpath -e -- "$1" 2>/dev/null) || { echo "FAIL: no program at $1" >&2; exit 1; }
[ -x "$vantrim" ] || { echo "FAIL: $vantrim is not executable" >&2; exit 1; }
for tool in crashmail crashexport; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian package crashmail: apt-get install crashmail)"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrim-interop.XXXXXX")
cleanup() {
  if [ "${VANTRIM_INTEROP_KEEP:-0}" = 1 ]; then
    echo "scratch directory kept: $work"
  else
    rm -rf -- "$work"
  fi
}
trap cleanup EXIT

node=$work/node          # our node as vantrim sees it
ours=$work/ours          # CrashMail of our node, 2:250/1
uplink=$work/uplink      # CrashMail of the feeding node, 2:250/5

# Prints every log of the run, then the reason, and ends the test.
fail() {
  local log
  for log in "$work"/*.out "$ours"/crashmail.log "$uplink"/crashmail.log; do
    [ -f "$log" ] || continue
    echo "----- ${log#"$work"/}" >&2
    cat -v -- "$log" >&2
  done
  echo "FAIL: $*" >&2
  exit 1
}

# Writes each argument as one line ended by CR LF, as a DOS editor would.
dos_lines() { printf '%s\r\n' "$@"; }

# Header fields of a stored message (FTS-0001): a 16-bit little-endian number at an offset, and
# a text field up to its NUL.
header_number() {
  local bytes
  read -r -a bytes < <(od -An -tu1 -j "$2" -N2 -- "$1")
  echo $((bytes[0] + 256 * bytes[1]))
}
header_text() { head -c $(($2 + $3)) -- "$1" | tail -c "$3" | tr '\0' '\n' | head -n 1; }
# The message text, with CR line ends shown as LF and the closing NUL dropped.
message_text() { tail -c +191 -- "$1" | tr '\r' '\n' | tr -d '\0'; }

# The links of every area in a CrashMail configuration, one "TAG: node node ..." line per area,
# as CrashMail's own area export reads them.
area_links() {
  crashexport "$1" "$work/export.lst" AREASBBS >/dev/null || fail "crashexport could not read $1"
  awk '$1 ~ /^#/ { line = $2 ":"; for (i = 3; i <= NF; i++) line = line " " $i; print line }' \
    "$work/export.lst"
}

message_names() { (cd "$1" && ls -1 -- *.msg *.MSG 2>/dev/null | sort) || true; }

# ---- 1. Our node, and the vantrim run -------------------------------------------------------
mkdir -p "$node"/netmail "$node"/msgs/local1 "$node"/pass/area1 "$node"/pass/area2 \
  "$node"/pass/area3
dos_lines "% Control file of 2:250/1" \
  "ADDRESS 2:250/1" \
  "NETMAIL netmail" \
  "AREASFILE AREAS.BBS" \
  "SYSOP Our Sysop" \
  "% PASSWORD: node, AreaFix password, one more word" \
  "PASSWORD 2:250/7 OTHERPW x" \
  "PASSWORD 2:250/5 SECRET x" >"$node/AREAFIX.CTL"
# AREA1 and AREA2 are passthrough areas fed by 2:250/5 alone: vantrim drops them. AREA3 also has
# a downlink, and LOCAL1 is a local area: both stay.
dos_lines "; Areas of 2:250/1" \
  "msgs\\local1 LOCAL1 2:250/5" \
  "#pass\\area1 AREA1 2:250/5" \
  "#pass\\area2 AREA2 2:250/5" \
  "#pass\\area3 AREA3 2:250/5 2:250/7" >"$node/AREAS.BBS"
printf 'held for 2:250/5\r\n' >"$node/pass/area1/00000001.pkt"
printf 'held for 2:250/5\r\n' >"$node/pass/area2/00000002.pkt"
# Message 1 is CrashMail's high-water mark: it is never exported, and CrashMail rewrites it.
head -c 190 /dev/zero >"$node/netmail/1.msg"

status=0
(cd "$node" && "$vantrim") >"$work/vantrim.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "vantrim ended with status $status"
for tag in AREA1 AREA2; do
  ! grep -q " $tag " "$node/AREAS.BBS" || fail "vantrim kept $tag in AREAS.BBS"
done
for tag in AREA3 LOCAL1; do
  grep -q " $tag " "$node/AREAS.BBS" || fail "vantrim dropped $tag from AREAS.BBS"
done
written=$(message_names "$node/netmail" | grep -vx '1.msg' || true)
[ -n "$written" ] || fail "vantrim wrote no message into netmail/"

# ---- 2. CrashMail of both nodes --------------------------------------------------------------
# The parts that both configurations share; every path absolute, as CrashMail wants them.
common_prefs() {
  local dir=$1 sysop=$2 aka=$3
  mkdir -p "$dir"/inbound "$dir"/outbound "$dir"/tmp "$dir"/packets "$dir"/bad
  cat <<EOF
SYSOP "$sysop"
LOGFILE "$dir/crashmail.log"
LOGLEVEL 6
DUPEFILE "$dir/dupes" 200
DUPEMODE IGNORE
DEFAULTZONE 2
INBOUND "$dir/inbound"
OUTBOUND "$dir/outbound"
TEMPDIR "$dir/tmp"
CREATEPKTDIR "$dir/tmp"
PACKETDIR "$dir/packets"
STATSFILE "$dir/stats"
MSG_HIGHWATER
AKA $aka
ROUTE "*:*/*.*" "*:*/*.*" $aka
EOF
}

mkdir -p "$ours" "$uplink/netmail"
# Our node: its netmail area is the directory that vantrim writes into. A stored message has no
# zone field; CrashMail gives it the zone of the netmail area's AKA.
{
  common_prefs "$ours" "Our Sysop" 2:250/1
  cat <<EOF
NODE 2:250/5 "" ""
NETMAIL "NETMAIL" 2:250/1 MSG "$node/netmail"
AREA "BAD" 2:250/1 MSG "$ours/bad"
EOF
} >"$ours/crashmail.prefs"

# The uplink feeds us all four areas, with our AreaFix password. CrashMail's AreaFix rewrites this
# file when it changes a link.
{
  common_prefs "$uplink" "Uplink Sysop" 2:250/5
  cat <<EOF
AREAFIXNAME "AreaFix"
NODE 2:250/1 "" ""
AREAFIXINFO "SECRET" "A" "" ""
NODE 2:250/7 "" ""
AREAFIXINFO "OTHERPW" "A" "" ""
NETMAIL "NETMAIL" 2:250/5 MSG "$uplink/netmail"
AREA "BAD" 2:250/5 MSG "$uplink/bad"
AREA "AREA1" 2:250/5
EXPORT 2:250/1 2:250/7
GROUP A
AREA "AREA2" 2:250/5
EXPORT 2:250/1
GROUP A
AREA "AREA3" 2:250/5
EXPORT 2:250/1 2:250/7
GROUP A
AREA "LOCAL1" 2:250/5
EXPORT 2:250/1
GROUP A
EOF
} >"$uplink/crashmail.prefs"

links_before=$(area_links "$uplink/crashmail.prefs")
expected_before=$'AREA1: 2:250/1 2:250/7\nAREA2: 2:250/1\nAREA3: 2:250/1 2:250/7\nLOCAL1: 2:250/1'
[ "$links_before" = "$expected_before" ] ||
  fail "the uplink's areas are not set up as planned:"$'\n'"$links_before"

# ---- 3. Our tosser exports the request --------------------------------------------------------
crashmail SETTINGS "$ours/crashmail.prefs" SCAN >"$work/ours-scan.out" 2>&1 ||
  fail "our CrashMail SCAN failed"
packets=$(cd "$ours/outbound" && ls -1)
if [ "$packets" != 00fa0005.out ]; then
  fail "our CrashMail should have packed netmail for 2:250/5 alone (outbound/00fa0005.out)," \
    "but outbound/ holds: [${packets//$'\n'/ }]. It exports only lower-case *.msg files" \
    "with Local set and Sent clear; netmail/ holds: $(message_names "$node/netmail" | xargs)"
fi

# ---- 4. The uplink tosses it, and its AreaFix acts -------------------------------------------
cp -- "$ours/outbound/00fa0005.out" "$uplink/inbound/00fa0005.pkt"
crashmail SETTINGS "$uplink/crashmail.prefs" TOSS >"$work/uplink-toss.out" 2>&1 ||
  fail "the uplink's CrashMail TOSS failed"
[ -z "$(ls -A "$uplink/inbound")" ] || fail "the uplink left the packet in its inbound"

links_after=$(area_links "$uplink/crashmail.prefs")
expected_after=$'AREA1: 2:250/7\nAREA2:\nAREA3: 2:250/1 2:250/7\nLOCAL1: 2:250/1'
if [ "$links_after" != "$expected_after" ]; then
  fail "the uplink's AreaFix should have detached 2:250/1 from AREA1 and AREA2 alone;" \
    $'links now:\n'"$links_after"$'\nexpected:\n'"$expected_after"
fi

# ---- 5. AreaFix's reply comes back to us -----------------------------------------------------
replies=$(cd "$uplink/outbound" && ls -1)
[ "$replies" = 00fa0001.out ] ||
  fail "the uplink should have packed one reply for 2:250/1, but outbound/ holds: [$replies]"
before_toss=$(message_names "$node/netmail")
cp -- "$uplink/outbound/00fa0001.out" "$ours/inbound/00fa0001.pkt"
crashmail SETTINGS "$ours/crashmail.prefs" TOSS >"$work/ours-toss.out" 2>&1 ||
  fail "our CrashMail TOSS of the reply failed"
arrived=$(comm -13 <(echo "$before_toss") <(message_names "$node/netmail"))
[ "$(echo "$arrived" | grep -c .)" -eq 1 ] ||
  fail "exactly one reply should have reached netmail/, arrived: [${arrived//$'\n'/ }]"
reply=$node/netmail/$arrived

from="$(header_number "$reply" 172)/$(header_number "$reply" 168)"
to="$(header_number "$reply" 174)/$(header_number "$reply" 166)"
[ "$from" = 250/5 ] && [ "$to" = 250/1 ] ||
  fail "the reply goes from $from to $to, not from 250/5 to 250/1"
[ "$(header_text "$reply" 36 36)" = Vantrim ] ||
  fail "the reply is addressed to \"$(header_text "$reply" 36 36)\", not to Vantrim"
text=$(message_text "$reply")
for tag in AREA1 AREA2; do
  grep -Eq -- "^-$tag +Detached" <<<"$text" ||
    fail "AreaFix's reply does not confirm that $tag was detached:"$'\n'"$text"
done
! grep -Eq -- "AREA3|LOCAL1" <<<"$text" ||
  fail "AreaFix's reply mentions an area that vantrim kept:"$'\n'"$text"

# ---- 6. A feeding node in another zone -------------------------------------------------------
# A node 2:250/1 fed by 3:250/5: its request carries the INTL kludge, and the password of
# 3:250/5, never that of 2:250/5. Our CrashMail must pack it for zone 3.
zone=$work/zone          # a second node of ours, fed from zone 3
zoned=$work/zoned        # its CrashMail
mkdir -p "$zone"/netmail "$zone"/pass/area9 "$zoned"
dos_lines "ADDRESS 2:250/1" \
  "NETMAIL netmail" \
  "AREASFILE AREAS.BBS" \
  "SYSOP Our Sysop" \
  "PASSWORD 2:250/5 OURZONE x" \
  "PASSWORD 3:250/5 ZONE3PW x" >"$zone/AREAFIX.CTL"
dos_lines "#pass\\area9 AREA9 3:250/5" >"$zone/AREAS.BBS"
head -c 190 /dev/zero >"$zone/netmail/1.msg"
status=0
(cd "$zone" && "$vantrim") >"$work/vantrim-zone.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "vantrim ended with status $status for the zone-3 node"
{
  common_prefs "$zoned" "Our Sysop" 2:250/1
  cat <<EOF
NODE 3:250/5 "" ""
NETMAIL "NETMAIL" 2:250/1 MSG "$zone/netmail"
AREA "BAD" 2:250/1 MSG "$zoned/bad"
EOF
} >"$zoned/crashmail.prefs"
crashmail SETTINGS "$zoned/crashmail.prefs" SCAN >"$work/zoned-scan.out" 2>&1 ||
  fail "the zone-3 CrashMail SCAN failed"
# A binkley-style outbound keeps other zones apart, in outbound.003 for zone 3.
packets=$(cd "$zoned" && find outbound* -type f | sort)
[ "$packets" = outbound.003/00fa0005.out ] ||
  fail "CrashMail should have packed the request for 3:250/5 (outbound.003/00fa0005.out)," \
    "but its outbound holds: [${packets//$'\n'/ }]"
packet=$zoned/$packets
# The packet header (FTS-0001 type 2+): destination node at 2, net at 22, zone at 36 and 48.
pkt_to="$(header_number "$packet" 36):$(header_number "$packet" 22)/$(header_number "$packet" 2)"
[ "$pkt_to" = 3:250/5 ] || fail "the request's packet is addressed to $pkt_to, not to 3:250/5"
[ "$(header_number "$packet" 48)" = 3 ] || fail "the packet's type 2+ zone is not 3"
grep -aq ZONE3PW -- "$packet" || fail "the packed request does not carry the password of 3:250/5"
! grep -aq OURZONE -- "$packet" || fail "the packed request carries the password of 2:250/5"

# ---- 7. A netmail directory without messages, scanned by a high-water tosser -----------------
# CrashMail keeps its high-water mark in 1.msg and writes over that file on each scan: in an
# empty netmail directory the run leaves 1.msg free, and the report outlives the scan.
fresh=$work/fresh        # a node whose netmail directory is empty
freshcm=$work/freshcm    # its CrashMail, with MSG_HIGHWATER
mkdir -p "$fresh"/netmail "$fresh"/pass/area1 "$freshcm"
dos_lines "ADDRESS 2:250/1" \
  "NETMAIL netmail" \
  "AREASFILE AREAS.BBS" \
  "SYSOP Our Sysop" \
  "PASSWORD 2:250/5 SECRET x" >"$fresh/AREAFIX.CTL"
dos_lines "#pass\\area1 AREA1 2:250/5" >"$fresh/AREAS.BBS"
status=0
(cd "$fresh" && "$vantrim") >"$work/vantrim-fresh.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "vantrim ended with status $status for the node without messages"
[ ! -e "$fresh/netmail/1.msg" ] || fail "vantrim wrote 1.msg, CrashMail's high-water mark"
report=""
for name in $(message_names "$fresh/netmail"); do
  if [ "$(header_text "$fresh/netmail/$name" 72 72)" = "Passthrough Deletions" ]; then
    report=$fresh/netmail/$name
  fi
done
[ -n "$report" ] || fail "vantrim wrote no report into the empty netmail directory"
report_bytes=$(od -An -tx1 -- "$report")
{
  common_prefs "$freshcm" "Our Sysop" 2:250/1
  cat <<EOF
NODE 2:250/5 "" ""
NETMAIL "NETMAIL" 2:250/1 MSG "$fresh/netmail"
AREA "BAD" 2:250/1 MSG "$freshcm/bad"
EOF
} >"$freshcm/crashmail.prefs"
crashmail SETTINGS "$freshcm/crashmail.prefs" SCAN >"$work/fresh-scan.out" 2>&1 ||
  fail "the high-water CrashMail SCAN failed"
[ -f "$fresh/netmail/1.msg" ] || fail "CrashMail kept no high-water mark in 1.msg"
[ -f "$report" ] && [ "$(od -An -tx1 -- "$report")" = "$report_bytes" ] ||
  fail "the report ${report##*/} did not outlive CrashMail's scan;" \
    "netmail/ holds: $(message_names "$fresh/netmail" | xargs)"
[ -f "$freshcm/outbound/00fa0005.out" ] ||
  fail "the high-water CrashMail did not pack the request for 2:250/5"

echo "PASS: the uplink's AreaFix detached 2:250/1 from AREA1 and AREA2 and kept AREA3 and LOCAL1;"
echo "the request to 3:250/5 was packed for zone 3 with its own password;"
echo "in an empty netmail directory the report ${report##*/} outlived a high-water scan."
echo "Its reply, \"$(header_text "$reply" 72 72)\" from $(header_text "$reply" 0 36):"
grep -v $'^\x01' <<<"$text" | sed 's/^/  /'
