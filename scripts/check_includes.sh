#!/usr/bin/env bash
# Checks every source file's includes against scripts/include_rules.txt: a
# folder includes only itself and the folders its line names, and only folders
# marked "display" include the display stack's headers. Prints each offending
# include as file:line and exits 1 if there is any. Needs no build.
# Usage: scripts/check_includes.sh [rules file]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rules_file="${1:-$root/scripts/include_rules.txt}"
display_headers='^(gtk|gdk|gdk-pixbuf|cairo|pango|webkit2?|JavaScriptCore|libayatana-appindicator[0-9.]*|X11)[/.-]'

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'

declare -A allowed=()
while IFS= read -r line; do
  line="${line%%#*}"
  [[ "$line" =~ ^[[:space:]]*$ ]] && continue
  if [[ ! "$line" =~ ^([A-Za-z0-9_/.-]+):(.*)$ ]]; then
    echo "$rules_file: not a rule: $line" >&2
    exit 2
  fi
  allowed["${BASH_REMATCH[1]}"]=" $(echo ${BASH_REMATCH[2]}) "
done <"$rules_file"

# Sets `found` to the longest folder with a rule that holds path $1, or to
# nothing when none does (no subshell: this runs once per include).
folder_of() {
  local folder="$1"
  found=""
  while [[ "$folder" == */* ]]; do
    folder="${folder%/*}"
    if [[ -n "${allowed[$folder]+x}" ]]; then
      found="$folder"
      return
    fi
  done
}

# Tracked and new files alike; build folders and ignored files stay out.
list_sources() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files --cached --others --exclude-standard
  else
    (cd "$root" && find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||')
  fi | grep -E '\.(h|hh|hpp|c|cc|cpp|cxx|inc|ipp)$' | sort -u
}

offences=0
offend() {
  echo "$1"
  offences=$((offences + 1))
}

mapfile -t sources < <(list_sources)
declare -A file_folder=()
for file in "${sources[@]}"; do
  [[ -f "$root/$file" ]] || continue  # deleted but not yet staged
  folder_of "$file"
  if [[ -z "$found" ]]; then
    offend "$file: no include rule for its folder in ${rules_file#"$root"/}"
    continue
  fi
  file_folder["$file"]="$found"
done

checked=("${!file_folder[@]}")
while IFS= read -r hit; do
  file="${hit%%:*}"
  rest="${hit#*:}"
  number="${rest%%:*}"
  text="${rest#*:}"
  [[ "$text" =~ $include_line ]] || continue
  delimiter="${BASH_REMATCH[1]}"
  target="${BASH_REMATCH[2]}"
  folder="${file_folder[$file]}"
  if [[ "$target" =~ $display_headers ]]; then
    [[ "${allowed[$folder]}" == *" display "* ]] ||
      offend "$file:$number: $folder/ includes the display header <$target>"
    continue
  fi
  [[ "$delimiter" == '"' && "$target" == */* ]] || continue
  if [[ "$target" == ../* || "$target" == */../* ]]; then
    offend "$file:$number: \"$target\" climbs out of its folder; include it by its folder's name"
    continue
  fi
  folder_of "$target"
  to="${found:-${target%%/*}}"
  [[ "$to" == "$folder" || "${allowed[$folder]}" == *" $to "* ]] ||
    offend "$file:$number: $folder/ may not include \"$target\" ($to/)"
done < <(cd "$root" && ((${#checked[@]})) && grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "${checked[@]}")

if ((offences)); then
  echo "$offences include(s) break ${rules_file#"$root"/}" >&2
  exit 1
fi
echo "includes follow ${rules_file#"$root"/} (${#checked[@]} files)"
