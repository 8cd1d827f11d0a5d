#!/usr/bin/env bash
# scripts/test runs every stage when one fails, reports each and fails the
# run: the script itself runs, in a copy of the tree whose set-up, build and
# fuzz steps are stand-ins and whose ctest fails only in the plain build.
#   test_stages_test.sh SCRIPTS_DIR
set -u
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$scripts/test" "$work/tree/scripts/test"
printf '#!/bin/sh\nexit 0\n' > "$work/tree/scripts/setup"
printf '#!/bin/sh\nmkdir -p "$1"\n' > "$work/tree/scripts/build"
printf '#!/bin/sh\necho fuzz ran\nexit 0\n' > "$work/tree/scripts/fuzz"
# The stand-in ctest fails in the folder named by FAIL_IN and says where it ran.
cat > "$work/bin/ctest" <<'EOS'
#!/bin/sh
echo "ctest in $(basename "$PWD") $*"
[ "$(basename "$PWD")" != "$FAIL_IN" ]
EOS
printf '#!/bin/sh\nexit 0\n' > "$work/bin/clang++"
chmod +x "$work"/tree/scripts/* "$work"/bin/*

fail=0
check() {  # check DESCRIPTION COMMAND...
  if ! "${@:2}"; then echo "FAILED: $1"; fail=1; fi
}

# run_test NAME=VALUE...: scripts/test with the stand-ins and these settings
# (every other setting of the caller cleared); its output in out, its status
# in status.
run_test() {
  out=$(cd "$work" && env PATH="$work/bin:$PATH" ALE_SKIP_TSAN= ALE_SKIP_SANITIZERS= ALE_SKIP_FUZZ= \
        ALE_TEST_FILTER= "$@" "$work/tree/scripts/test" 2>&1)
  status=$?
  echo "$out"
}

run_test FAIL_IN=build
check "a failed plain stage fails the run" test "$status" -ne 0
check "the ASan stage still runs" grep -q '^ctest in build-asan' <<<"$out"
check "the TSan stage still runs" grep -q '^ctest in build-tsan' <<<"$out"
check "the fuzz stage still runs" grep -q '^fuzz ran' <<<"$out"
check "plain is reported failed" grep -Eq '^plain +failed in [0-9]+ s$' <<<"$out"
check "asan is reported passed" grep -Eq '^asan +passed in [0-9]+ s$' <<<"$out"
check "tsan is reported passed" grep -Eq '^tsan +passed in [0-9]+ s$' <<<"$out"
check "fuzz is reported passed" grep -Eq '^fuzz +passed in [0-9]+ s$' <<<"$out"

# A late stage's failure fails the run too; skipped stages say why; the
# filter reaches every ctest.
run_test FAIL_IN=build-asan ALE_SKIP_TSAN=1 ALE_SKIP_FUZZ=1 ALE_TEST_FILTER=Crc
check "a failed ASan stage fails the run" test "$status" -ne 0
check "plain passed" grep -Eq '^plain +passed in' <<<"$out"
check "asan failed" grep -Eq '^asan +failed in' <<<"$out"
check "tsan skipped" grep -Eq '^tsan +skipped \(ALE_SKIP_TSAN=1\)$' <<<"$out"
check "fuzz skipped" grep -Eq '^fuzz +skipped \(ALE_SKIP_FUZZ=1\)$' <<<"$out"
check "the filter is passed on" grep -q '^ctest in build .*-R Crc' <<<"$out"

# Everything passing passes the run.
run_test FAIL_IN=none > /dev/null
check "all stages passing pass the run" test "$status" -eq 0
exit $fail
