#!/usr/bin/env bash
# scripts/station shows the build's progress on standard error and keeps the
# station's standard output to the station: the script itself runs, in a
# copy of the tree whose set-up and build are stand-ins (the build prints
# progress lines as ninja does and makes a stand-in station).
#   station_build_test.sh SCRIPTS_DIR
set -u
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/tree/help" "$work/run"
cp "$scripts/station" "$work/tree/scripts/station"
touch "$work/tree/help/ADD.hlp"
printf '#!/bin/sh\nexit 0\n' > "$work/tree/scripts/setup"
cat > "$work/tree/scripts/build" <<'EOS'
#!/bin/sh
echo "[1/2] Building CXX object app/ale-station/main.cpp.o"
mkdir -p "$1/app/ale-station"
printf '#!/bin/sh\necho "station ran in $(basename "$PWD") with $*"\n' > "$1/app/ale-station/ale-station"
chmod +x "$1/app/ale-station/ale-station"
echo "[2/2] Linking CXX executable app/ale-station/ale-station"
EOS
chmod +x "$work"/tree/scripts/*

(cd "$work/run" && env -u ALE_STATION_EXE "$work/tree/scripts/station" -P8000 > out.txt 2> err.txt)
status=$?
fail=0
check() {  # check DESCRIPTION COMMAND...
  if ! "${@:2}"; then echo "FAILED: $1"; fail=1; fi
}
cat "$work/run/err.txt" "$work/run/out.txt"
check "the script ends as the station does" test "$status" -eq 0
check "it says it builds" grep -q '^scripts/station: building the station' "$work/run/err.txt"
check "the build's progress shows" grep -q '^\[2/2\] Linking' "$work/run/err.txt"
check "standard output is the station's alone" \
  test "$(cat "$work/run/out.txt")" = "station ran in station with -P8000"
exit $fail
