#!/bin/sh
# A resource module exports nothing of its own and runs no code when loaded:
# no defined dynamic symbols, no initialiser or finaliser, no executable segment.
set -u
module="$1"
[ -f "$module" ] || { echo "missing: $module"; exit 1; }
status=0
symbols=$(nm -D --defined-only "$module" 2>/dev/null | grep -v -E ' (_end|_edata|__bss_start)$')
if [ -n "$symbols" ]; then
  echo "exported symbols:"; echo "$symbols"; status=1
fi
if readelf -d "$module" | grep -E '\((INIT|FINI|INIT_ARRAY|FINI_ARRAY|PREINIT_ARRAY|NEEDED)\)'; then
  echo "the module has start-up code or dependencies"; status=1
fi
if readelf -lW "$module" | grep -E '^ +LOAD' | awk '{print $(NF-1)}' | grep -q E; then
  echo "the module has an executable segment"; status=1
fi
if ! readelf -SW "$module" | grep -q ' \.rsrc '; then
  echo "no .rsrc section"; status=1
fi
exit $status
