#!/usr/bin/env bash
# Fails when a core file (src/core) reaches for the window layer: a Qt GUI module or a
# header of the window folders. The core's include root already hides the window headers;
# this also catches Qt's own GUI headers, which share an include root with Qt Core.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pattern='#[[:space:]]*include[[:space:]]*[<"](Qt(Widgets|Gui|PrintSupport)/|Q(Widget|Application|MessageBox|Dialog|Color|Painter|Font|Pixmap|Image|GuiApplication)\b|widgets/|app/|ui/|report/)'
if hits=$(grep -rnE "$pattern" "$here/src/core"); then
  echo "Файлы ядра обращаются к оконному слою:" >&2
  echo "$hits" >&2
  exit 1
fi
