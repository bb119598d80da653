#!/bin/sh
# Logs in to SANDBOX as DEMO under a bare X server and runs a query in the SQL editor, then
# takes screenshots: the login, the query's rows and the open Tools menu. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-sql-editor.sh
# (needs xdotool and ImageMagick's import; without a window manager the main window must be
# focused by hand before the login dialog shows).
for p in xdotool imagemagick; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -qq --no-install-recommends "$p" || exit 1
  fi
done
OUT=${OUT:-/tmp/brenvo-shot}
mkdir -p "$OUT/cfg"
export HOME="$OUT" XDG_CONFIG_HOME="$OUT/cfg"
"${BRENVO:-build/debug/src/app/brenvo}" > "$OUT"/app.log 2>&1 &
APP=$!
sleep 8
W=$(xdotool search --onlyvisible --name "BRENVO" | head -1)
xdotool windowfocus --sync $W
sleep 4
D=$(xdotool search --onlyvisible --name "Brenvo connect" | head -1)
xdotool windowfocus --sync $D 2>/dev/null
xdotool type --delay 50 "SANDBOX"
xdotool key Tab
xdotool type --delay 50 "DEMO"
xdotool key Tab
xdotool type --delay 50 "demo"
sleep 1
import -window root "$OUT"/login.png
xdotool key Return
sleep 8
W=$(xdotool search --onlyvisible --name "BRENVO" | head -1)
xdotool windowfocus --sync $W 2>/dev/null
sleep 1
xdotool type --delay 30 "select username, user_id, created from all_users order by user_id"
sleep 1
xdotool key ctrl+Return
sleep 6
import -window root "$OUT"/sql-editor-query.png
# The Tools menu, with the entries whose feature is not built greyed out.
xdotool key alt+t
sleep 1
import -window root "$OUT"/sql-editor-tools-menu.png
xdotool key Escape
kill $APP
