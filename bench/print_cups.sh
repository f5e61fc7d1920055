#!/bin/sh
# Proves printing through the system: installs and starts CUPS with a PDF printer,
# prints a shipment and the unsettled detail list of the large sample from the preview
# through the native print path (print_cups), and checks each job: the page count of
# the PDF the queue wrote against the preview's, and the text of page 1 (report name,
# page footer, document number). Outside CI; needs root.
# Debian packages: cups printer-driver-cups-pdf poppler-utils
# Usage: bench/print_cups.sh BUILD_DIR [DATA_DIR]   (DATA_DIR holds KVL.DTA of the large
# sample; made with kvl-mkdata when missing)
set -eu
export LC_ALL=C.UTF-8
BUILD=$(cd "${1:?build folder}" && pwd)
DATA=${2:-/tmp/kvl-cups-data}
OUT=/tmp/kvl-cups-out
QUEUE=KVL_PDF

export DEBIAN_FRONTEND=noninteractive
if ! command -v cupsd >/dev/null || ! test -x /usr/lib/cups/backend/cups-pdf; then
    apt-get install -y cups printer-driver-cups-pdf poppler-utils
fi
# The PDF printer writes into one folder, named plainly after the job.
mkdir -p "$OUT" && chmod 1777 "$OUT"
sed -i -e "s|^#\?Out .*|Out $OUT|" -e "s|^#\?AnonDirName .*|AnonDirName $OUT|" -e "s|^#\?Label .*|Label 0|" /etc/cups/cups-pdf.conf
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    /usr/sbin/cupsd
    sleep 2
fi
PPD=$(lpinfo -m | awk '/CUPS-PDF/ {print $1; exit}')
lpadmin -p "$QUEUE" -E -v cups-pdf:/ -m "$PPD"
# The PDF printer takes PostScript. Made by ghostscript (the filters' default), every
# page carries its fonts again and the printer's ghostscript compares each with all
# before it: 7,400 pages would take about an hour. Poppler's converter writes the
# fonts once, and the same job takes three minutes.
lpadmin -p "$QUEUE" -o pdftops-renderer-default=pdftops
cupsenable "$QUEUE"
cupsaccept "$QUEUE"

test -f "$DATA/KVL.DTA" || { mkdir -p "$DATA" && "$BUILD/kvl-mkdata" "$DATA" --sample large; }
cmake --build "$BUILD" --target print_cups >/dev/null
rm -f "$OUT"/*.pdf
# The PDF printer turns the job into PostScript and back; its fonts come out without
# the map from glyphs to characters. Page 1's text is read from the job as it was
# handed to the queue (kept in the spool), its page count from the printer's PDF.
cupsctl PreserveJobFiles=yes
# The text of page 1 of a PDF, blanks joined, for a check by grep.
page1() { pdftotext -raw -f 1 -l 1 "$1" - | tr -s ' \n' '  '; }
"$BUILD/print_cups" "$DATA" "$QUEUE" | while IFS="$(printf '\t')" read -r name pages seconds; do
    echo "$name: $pages pages, preview to job submitted $seconds s"
    start=$(date +%s.%N)
    # The queue is done when it holds no job and the PDF is written.
    while lpstat -o "$QUEUE" 2>/dev/null | grep -q .; do sleep 0.2; done
    pdf=$(ls -t "$OUT"/*.pdf | head -n 1)
    echo "  job to PDF written $(echo "$(date +%s.%N) - $start" | bc) s: $pdf"
    got=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
    echo "  queue's PDF: $got pages"
    test "$got" = "$pages" || { echo "  page count differs"; exit 1; }
    id=$(lpstat -W completed -o "$QUEUE" | awk '{print $1}' | sed 's/.*-//' | sort -n | tail -n 1)
    spooled=$(ls /var/spool/cups/d$(printf '%05d' "$id")-* 2>/dev/null | head -n 1)
    text=$(page1 "$spooled")
    echo "  page 1 of the job: $(echo "$text" | sed -E "s/^(.{0,80}).*/\1/")"
    for want in "$name" "第 1 页 共 $pages 页"; do
        echo "$text" | grep -qF "$want" || { echo "  page 1 lacks $want"; exit 1; }
    done
    if [ "$name" = "出货（应收款）单" ]; then
        echo "$text" | grep -q "单号：CH[0-9]\{8\}" || { echo "  page 1 lacks the document number"; exit 1; }
    fi
    echo "  queue's PDF fonts: $(pdffonts "$pdf" | awk 'NR > 2 {print $2}' | sort | uniq -c | tr -s ' \n' '  ')"
    mv "$pdf" "$OUT/$name.pdf"
done
