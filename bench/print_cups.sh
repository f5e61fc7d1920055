#!/bin/sh
# Proves printing through the system: installs and starts CUPS with a PDF printer,
# prints a shipment and the unsettled detail list of the large sample from the preview
# through the native print path (print_cups), and checks each PDF the queue wrote: its
# page count against the preview's and the text of page 1. Outside CI; needs root.
# Debian packages: cups printer-driver-cups-pdf poppler-utils
# Usage: bench/print_cups.sh BUILD_DIR [DATA_DIR]   (DATA_DIR holds KVL.DTA of the large
# sample; made with kvl-mkdata when missing)
set -eu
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
cupsenable "$QUEUE"
cupsaccept "$QUEUE"

test -f "$DATA/KVL.DTA" || { mkdir -p "$DATA" && "$BUILD/kvl-mkdata" "$DATA" --sample large; }
cmake --build "$BUILD" --target print_cups >/dev/null
rm -f "$OUT"/*.pdf
"$BUILD/print_cups" "$DATA" "$QUEUE" | while IFS="$(printf '\t')" read -r name pages seconds; do
    echo "$name: $pages pages handed to $QUEUE in $seconds s"
    start=$(date +%s)
    # The queue is done when it holds no job and the PDF is written.
    while lpstat -o "$QUEUE" 2>/dev/null | grep -q .; do sleep 1; done
    pdf=$(ls -t "$OUT"/*.pdf | head -n 1)
    got=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
    echo "  queue finished $(( $(date +%s) - start )) s later: $pdf, $got pages"
    test "$got" = "$pages" || { echo "  page count differs"; exit 1; }
    pdftotext -f 1 -l 1 -layout "$pdf" - | grep -q "$name" || { echo "  page 1 does not name $name"; exit 1; }
    echo "  page 1 names $name"
    mv "$pdf" "$OUT/$name.pdf"
done
