# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the reliability scripts: a small node that drops five areas of two feeding nodes.
# make_node DIR [EXTRA_LINES] builds it in DIR; EXTRA_LINES more areas that every run keeps
# are added to the areas file (to make it large).

# The dropped tags, by feeding node.
DROPPED_250_5="A1 A3 A4"
DROPPED_250_7="B1 B2"

make_node() {
  local dir=$1 extra=${2:-0}
  mkdir -p "$dir/config" "$dir/netmail"
  printf '%s\r\n' "% Fixture node 2:250/1" "ADDRESS 2:250/1" "SYSOP Sam Sysop" \
    "NETMAIL netmail" 'AREASFILE config\areas.bbs' 'FORWARD_QUE config\fwdqueue.txt' \
    "PASSWORD 2:250/5 UPLINK5 uplink" "PASSWORD 2:250/7 SEVEN7 hub" >"$dir/AREAFIX.CTL"
  {
    printf '%s\r\n' "LOCAL_SYSOP" '#echo\a1 A1 250/5' '#echo\k1 K1 250/5 250/9' \
      '#echo\b1 B1 250/7' '#echo\a3 A3 250/5' '#echo\q1 Q1 250/7' '; a comment' \
      '#echo\b2 B2 250/7' '#echo\a4 A4 250/5'
    if [ "$extra" -gt 0 ]; then
      awk -v n="$extra" 'BEGIN { for (i = 0; i < n; i++) printf "#x\\k%d K%d 250/5 250/%d\r\n", i, i, i % 90 + 10 }'
    fi
  } >"$dir/config/areas.bbs"
  printf 'previous backup\r\n' >"$dir/config/areas.bak"
  printf '20261220 2:250/12 Q1 waiting for 2:250/7\r\n' >"$dir/config/fwdqueue.txt"
  local area
  for area in a1 a3 a4 b1 b2 k1 q1; do
    mkdir -p "$dir/echo/$area"
    printf 'x' >"$dir/echo/$area/1.pkt"
    printf 'y' >"$dir/echo/$area/2.pkt"
  done
  printf 'stored message' >"$dir/netmail/7.msg"
}

# Prints a line for every *.msg of DIR/netmail that is not one whole stored message written by
# vantrim (or the stored 7.msg of the fixture); prints nothing when all are whole.
partial_messages() {
  local file
  for file in "$1"/netmail/*.msg "$1"/netmail/*.MSG; do
    [ -e "$file" ] || continue
    [ "$(basename "$file")" = 7.msg ] && continue
    local size
    size=$(stat -c %s "$file")
    if [ "$size" -le 190 ] || [ "$(tail -c 1 "$file" | od -An -tu1 | tr -d ' ')" != 0 ] ||
      ! grep -aq $' --- Vantrim v0.02\r' "$file"; then
      echo "partial message $(basename "$file") ($size bytes)"
    fi
  done
}

# Prints what is wrong with the netmail of DIR after the job is done: one report, and one
# request per feeding node that names each of its dropped areas once.
netmail_faults() {
  local dir=$1 reports requests tag
  reports=$(grep -la 'Passthrough Deletions' "$dir"/netmail/*.msg 2>/dev/null | wc -l)
  [ "$reports" -eq 1 ] || echo "$reports reports"
  requests=$(grep -la 'AreaFix' "$dir"/netmail/*.msg 2>/dev/null | wc -l)
  [ "$requests" -eq 2 ] || echo "$requests requests"
  for tag in $DROPPED_250_5 $DROPPED_250_7; do
    local count
    count=$(grep -la $' -'"$tag"$'\r' "$dir"/netmail/*.msg 2>/dev/null | wc -l)
    [ "$count" -eq 1 ] || echo "area $tag requested $count times"
  done
  [ "$(cat "$dir/netmail/7.msg")" = "stored message" ] || echo "7.msg was changed"
}
