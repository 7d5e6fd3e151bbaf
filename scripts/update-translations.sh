#!/usr/bin/env bash
# Refreshes the English translation's source texts from the code:
#   scripts/update-translations.sh
# lupdate reads every tr() and QCoreApplication::translate() under src/ and
# tools/, adds new texts as unfinished entries and drops texts the code no
# longer has. Translate the unfinished entries (Qt Linguist, or by hand: fill
# <translation> and remove type="unfinished"), then build; test_Translations
# fails while any entry is unfinished.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate6 || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
"$lupdate" -silent -locations none -no-obsolete -source-language ru_RU -target-language en_US \
    src tools -ts translations/quarvel_en.ts
unfinished=$(grep -c 'type="unfinished"' translations/quarvel_en.ts || true)
echo "translations/quarvel_en.ts: $unfinished unfinished"
