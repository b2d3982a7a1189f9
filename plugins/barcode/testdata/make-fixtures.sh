#!/usr/bin/env bash
# QR Codes of several segments, which the barcode library's writer cannot make: qrencode
# splits its input into numeric, alphanumeric and byte segments itself (Debian: qrencode).
set -euo pipefail
cd "$(dirname "$0")"
# GB 18030 bytes of "条形码中文内容测试一下" in a byte segment, then "12345" in a numeric one.
printf '\xCC\xF5\xD0\xCE\xC2\xEB\xD6\xD0\xCE\xC4\xC4\xDA\xC8\xDD\xB2\xE2\xCA\xD4\xD2\xBB\xCF\xC212345' |
  qrencode -s 4 -m 4 -l M -o qr-gb18030-then-digits.png
# Alphanumeric, numeric and byte segments.
printf 'VEXO SCAN 2024 0123456789012345 mixed Text' | qrencode -s 4 -m 4 -l M -o qr-mixed-segments.png
