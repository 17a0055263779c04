#!/usr/bin/env bash
# The program's desktop entry for the user who runs this: the .desktop file (registered for the deep-link schemes,
# so the browser can hand sign-in links back) and its icons under the user's XDG data folder.
#   scripts/desktop-entry.sh install [program]   (default build/shell/corvessa)
#   scripts/desktop-entry.sh uninstall
# The entry is generated from shell/config/corvessa.conf.json by shell/packaging/desktop_entry.cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
config=${XDG_CONFIG_HOME:-$HOME/.config}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# Staged with a placeholder program path only to learn the entry's name, schemes and icons.
stage_entry() { # program
  cmake -DPROGRAM="$1" -DOUT="$stage" -P "$root/shell/packaging/desktop_entry.cmake"
  entry=$(cd "$stage/applications" && ls -- *.desktop)
  icons=$(cd "$stage" && find icons -type f | sort)
  schemes=$(sed -n 's/^MimeType=//p' "$stage/applications/$entry" | tr ';' '\n' | sed -n 's#^x-scheme-handler/##p')
}

refresh() {
  if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q "$data/applications" || true; fi
  if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q -t "$data/icons/hicolor" || true
  fi
}

case "${1:-}" in
  install)
    program=${2:-$root/build/shell/corvessa}
    case "$program" in /*) ;; *) program="$PWD/$program" ;; esac
    if [ ! -x "$program" ]; then
      echo "desktop entry: $program is not a program; build it first (make shell)" >&2
      exit 1
    fi
    stage_entry "$program"
    mkdir -p "$data/applications"
    install -m 644 "$stage/applications/$entry" "$data/applications/$entry"
    while IFS= read -r icon; do
      install -D -m 644 "$stage/$icon" "$data/$icon"
    done <<<"$icons"
    refresh
    mkdir -p "$config"
    while IFS= read -r scheme; do
      XDG_CONFIG_HOME=$config xdg-mime default "$entry" "x-scheme-handler/$scheme"
    done <<<"$schemes"
    echo "desktop entry: $data/applications/$entry opens $(tr '\n' ' ' <<<"$schemes")links with $program"
    ;;
  uninstall)
    stage_entry /nonexistent/corvessa
    rm -f "$data/applications/$entry"
    while IFS= read -r icon; do rm -f "$data/$icon"; done <<<"$icons"
    # xdg-mime can set a default but not unset one: drop the entry's lines from the user's list.
    list=$config/mimeapps.list
    if [ -f "$list" ]; then
      while IFS= read -r scheme; do
        pattern="^x-scheme-handler/${scheme//./\\.}="
        if grep -q "$pattern" "$list"; then
          awk -v key="x-scheme-handler/$scheme" -v entry="$entry" '
            index($0, key "=") == 1 {
              n = split(substr($0, length(key) + 2), apps, ";"); kept = ""
              for (i = 1; i <= n; i++) if (apps[i] != "" && apps[i] != entry) kept = kept apps[i] ";"
              if (kept != "") print key "=" kept
              next
            }
            { print }' "$list" >"$list.tmp" && mv "$list.tmp" "$list"
        fi
      done <<<"$schemes"
    fi
    refresh
    echo "desktop entry: removed $data/applications/$entry"
    ;;
  *)
    echo "usage: $0 install [program] | uninstall" >&2
    exit 2
    ;;
esac
