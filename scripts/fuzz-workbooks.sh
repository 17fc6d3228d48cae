#!/usr/bin/env bash
# Fuzzes the workbook reader with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz-workbooks.sh [SECONDS]       default 600; needs clang (apt-get install clang)
# Builds into build-fuzz/, starts from the fixture workbooks (whole files, and their workbook
# streams behind an odd first byte), keeps what it finds new in build-fuzz/corpus and stops at
# the first fault with the input that caused it (crash-*, leak-*, timeout-*, oom-*).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-600}"
OUT=build-fuzz
mkdir -p "$OUT/corpus" "$OUT/seeds"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fPIC \
  -Iplatform $(pkg-config --cflags Qt6Core libgsf-1) \
  tests/sanitize/workbook_fuzz.cpp platform/Biff8Reader.cpp \
  $(pkg-config --libs Qt6Core libgsf-1) -o "$OUT/workbook_fuzz"
# Seeds: each fixture as a whole file (first byte even) and as its workbook stream (odd).
for f in tests/fixtures/workbooks/*.xls tests/fixtures/workbooks/hostile/*.xls tests/fixtures/sale_lines/*.xls; do
  name=$(basename "$f" .xls)
  { printf '\x00'; cat "$f"; } > "$OUT/seeds/$name.file"
done
/usr/bin/python3 - "$OUT/seeds" tests/fixtures/workbooks/*.xls tests/fixtures/sale_lines/*.xls <<'PY'
import os, sys
sys.path.insert(0, "/usr/lib/python3/dist-packages")
from xlrd import compdoc
out = sys.argv[1]
for path in sys.argv[2:]:
    try:
        data = open(path, "rb").read()
        stream = compdoc.CompDoc(data, logfile=open(os.devnull, "w")).get_named_stream("Workbook")
    except Exception:
        continue
    if stream:
        open(os.path.join(out, os.path.basename(path)[:-4] + ".stream"), "wb").write(b"\x01" + bytes(stream))
PY
cd "$OUT"
ASAN_OPTIONS=detect_leaks=1 ./workbook_fuzz -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=1024 -timeout=60 \
  -max_len=200000 corpus seeds
