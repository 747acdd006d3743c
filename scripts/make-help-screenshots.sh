#!/usr/bin/env bash
# Takes the pictures of the user guide (help/<language>/images/*.png) from the program itself, in
# its three interface languages, under a virtual X display. Each picture starts the built program
# with a scratch configuration in that language and the sample traces, runs menu commands or
# clicks controls (--run-command), takes the picture of the window (--grab, --grab-menu) or of the
# dialog a command opened (--grab-dialog, --grab-tab) and ends.
#
#   scripts/make-help-screenshots.sh [BUILD]          pictures of the program in BUILD (build/)
#   REPORT_WIZARD=0 scripts/make-help-screenshots.sh  without the report wizard's pictures
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/bin/OTDR
samples=$root/default/curve
if [ ! -x "$program" ]; then
  echo "make-help-screenshots: $program is not built" >&2
  exit 1
fi
command -v xvfb-run >/dev/null || { echo "make-help-screenshots: xvfb-run is missing (package xvfb)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Command and control identifiers (resources/ResourceIds.h).
AUTO_SEARCH=32790 ANALYSE_CONDITION=32791 PRINT_PREVIEW=32782 PRINT_SETTING=32837
REMOTE_CONNECT=32776 REMOTE_SETTING=32777 SCREEN_SETTING=32784 REPORT_WIZARD_CMD=32785
MARKERS_CHECK=1734
# The report wizard: the sheet's NEXT, the file page's "Select Files", the file-selection dialog's
# folder list (every row selected), "Add Selected" and OK, the master-event panel's NEXT.
SHEET_NEXT=1657 STEP4_CHOOSE=1575 SELECT_FOLDER_LIST=1392 SELECT_ADD=1580 SELECT_OK=1 MASTER_NEXT=1561

traces=("$samples/link-10km-1310nm.sor" "$samples/trunk-40km-1550nm.sor" "$samples/patchcords-1625nm.sor")
# The report wizard's folder of a job's traces.
job=$scratch/Cable-12
mkdir -p "$job"
cp "${traces[@]}" "$job"

# shot LANGUAGE-NUMBER OUTPUT.png ARGUMENTS...: one run of the program for one picture.
shot() {
  local language=$1 out=$2
  shift 2
  rm -rf "$scratch/Config"
  cp -r "$root/Config" "$scratch/Config"
  sed -i "s/^LanguageOpt=.*/LanguageOpt=$language/; s|^Folder1=.*|Folder1=$job|" "$scratch/Config/Config.ini"
  rm -f "$out"
  OTDR_CONFIG_DIR="$scratch/Config" HOME="$scratch" \
    xvfb-run -a -s "-screen 0 1280x800x24" timeout 60 "$program" "$@" >/dev/null 2>&1 || true
  if [ ! -s "$out" ]; then
    echo "make-help-screenshots: no picture $out" >&2
    exit 1
  fi
  echo "  $out"
}

for entry in "0 zh_CN" "1 en" "2 pt_BR"; do
  read -r language folder <<<"$entry"
  images=$root/help/$folder/images
  mkdir -p "$images"
  echo "$folder:"
  shot "$language" "$images/open.png" --grab "$images/open.png" --grab-menu 0 "${traces[@]}"
  shot "$language" "$images/analysis.png" --run-command $AUTO_SEARCH --run-command $MARKERS_CHECK \
    --grab "$images/analysis.png" "${traces[@]}"
  shot "$language" "$images/analysis-conditions.png" --run-command $ANALYSE_CONDITION \
    --grab-dialog "$images/analysis-conditions.png" --grab-tab 0 "${traces[@]}"
  shot "$language" "$images/analysis-index.png" --run-command $ANALYSE_CONDITION \
    --grab-dialog "$images/analysis-index.png" --grab-tab 1 "${traces[@]}"
  shot "$language" "$images/print-settings.png" --run-command $PRINT_SETTING \
    --grab-dialog "$images/print-settings.png" --grab-tab 0 "${traces[@]}"
  shot "$language" "$images/print-settings-config.png" --run-command $PRINT_SETTING \
    --grab-dialog "$images/print-settings-config.png" --grab-tab 1 "${traces[@]}"
  shot "$language" "$images/print-preview.png" --run-command $AUTO_SEARCH --run-command $PRINT_PREVIEW \
    --grab-dialog "$images/print-preview.png" "${traces[@]}"
  shot "$language" "$images/remote-connect.png" --run-command $REMOTE_CONNECT \
    --grab-dialog "$images/remote-connect.png"
  shot "$language" "$images/remote-system.png" --run-command $REMOTE_SETTING \
    --grab-dialog "$images/remote-system.png" --grab-tab 0
  shot "$language" "$images/remote-test.png" --run-command $REMOTE_SETTING \
    --grab-dialog "$images/remote-test.png" --grab-tab 1
  shot "$language" "$images/screen-colours.png" --run-command $SCREEN_SETTING \
    --grab-dialog "$images/screen-colours.png" --grab-tab 0 "${traces[@]}"
  shot "$language" "$images/screen-units.png" --run-command $SCREEN_SETTING \
    --grab-dialog "$images/screen-units.png" --grab-tab 1 "${traces[@]}"
  if [ "${REPORT_WIZARD:-1}" = 1 ]; then
    # Each step of the wizard, reached as a user clicks through it with the job folder's traces.
    wizard=(--run-command $REPORT_WIZARD_CMD)
    files=("${wizard[@]}" --run-command $SHEET_NEXT --run-command $STEP4_CHOOSE
           --run-command $SELECT_FOLDER_LIST --run-command $SELECT_ADD)
    master=("${files[@]}" --run-command $SELECT_OK --run-command $SHEET_NEXT)
    content=("${master[@]}" --run-command $MASTER_NEXT)
    shot "$language" "$images/report-wizard.png" "${wizard[@]}" --grab "$images/report-wizard.png"
    shot "$language" "$images/report-file-select.png" "${files[@]}" --grab-dialog "$images/report-file-select.png"
    shot "$language" "$images/report-files.png" "${files[@]}" --run-command $SELECT_OK \
      --grab "$images/report-files.png"
    shot "$language" "$images/report-master.png" "${master[@]}" --grab "$images/report-master.png"
    shot "$language" "$images/report-content.png" "${content[@]}" --grab "$images/report-content.png"
    shot "$language" "$images/report-output.png" "${content[@]}" --run-command $SHEET_NEXT \
      --grab "$images/report-output.png"
  fi
done
