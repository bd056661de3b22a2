#!/usr/bin/env bash
# The suite settings of a machine root, as the companion programs read them:
#  - C:\Program Files\Korvale\Reg\KV_Suite_Cfg.ini: [Product] names the
#    product, its version and the registry section of its settings
#    ("Sonaline V3", the section the speech wrapper reads, so the voice
#    setter's choice reaches it); [URL] DownloadURL, [Update] URL, BetaURL
#    and Timeout are the update checker's addresses and time limit;
#  - HKLM\Software\Korvale\Sonaline V3\Build, "Ver": the installed build,
#    which the update checker compares with the published one.
# The settings file is written only when missing (a user's or an
# administrator's edits stay); the build belongs to the installation and is
# put right when it differs. Running it again changes nothing.
# Usage: install/suite_settings.sh BUILD_DIR   (root: $KV_WINROOT or the user default)
set -euo pipefail
build=${1:-build}
bin="$build/bin"
for tool in kvroot kvreg; do
  [ -x "$bin/$tool" ] || { echo "suite_settings: $bin/$tool is missing; build first" >&2; exit 1; }
done
kvroot="$bin/kvroot"
kvreg="$bin/kvreg"

# The installed build: the date of the suite's release.
suite_build='20261213'
build_key='HKEY_LOCAL_MACHINE\Software\Korvale\Sonaline V3\Build'
download_url='http://www.korvale.com/DOWNLOAD/software.asp'
update_url='http://update.korvale.com/DOWNLOAD/Sonaline/KV_ProductUpdate.ini'
beta_url='http://update.korvale.com/DOWNLOAD/Sonaline/KV_ProductUpdate-beta.ini'

"$kvroot" init
regdir=$("$kvroot" path 'C:\Program Files\Korvale\Reg')
mkdir -p "$regdir"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

ini="$regdir/KV_Suite_Cfg.ini"
if [ ! -e "$ini" ]; then
  printf '%s\r\n' '[Product]' 'ProductName=Sonalyra V3.1' 'Version=3.1' 'Root=Software\Korvale' \
    'Section=Sonaline V3' '[URL]' "DownloadURL=$download_url" '[Update]' "URL=$update_url" \
    "BetaURL=$beta_url" 'Timeout=30' > "$scratch/KV_Suite_Cfg.ini"
  cp -f "$scratch/KV_Suite_Cfg.ini" "$regdir/.KV_Suite_Cfg.ini.new"
  mv -f "$regdir/.KV_Suite_Cfg.ini.new" "$ini"
fi

if [ "$("$kvreg" query "$build_key" Ver 2>/dev/null || true)" != "$suite_build" ]; then
  printf 'Windows Registry Editor Version 5.00\n\n[%s]\n"Ver"="%s"\n' "$build_key" "$suite_build" > "$scratch/build.reg"
  "$kvreg" import "$scratch/build.reg"
fi
echo "suite_settings: $ini, installed build $suite_build"
