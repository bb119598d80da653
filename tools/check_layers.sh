#!/usr/bin/env bash
# Checks that the source folders include downward only.
#   tools/check_layers.sh [SRC_DIR]      (default: the src folder beside this script's folder)
# Reads the order of the folders from SRC_DIR/README.md (the numbered list between the "layer
# order" markers, lowest first) and names every file and line of SRC_DIR whose #include reaches a
# folder listed after the file's own. Also fails when a folder of SRC_DIR is not in the list, so a
# new folder gets its place before it gets includes. A folder of SRC_DIR whose own README.md has
# such a list (the engine's) is checked the same way inside: its subfolders against that order,
# for the includes that name them ("engine/sql/Ast.h"); the files at its top are its public
# interface, which every subfolder may include. Also fails on any source file of SRC_DIR longer
# than 2,000 lines: such a unit is split along its seams. Exit status 0 when all is well, 1
# otherwise.
set -euo pipefail
src=${1:-"$(cd "$(dirname "$0")/.." && pwd)/src"}
src=$(realpath "$src")
if [ ! -f "$src/README.md" ]; then
  echo "check_layers: $src/README.md not found" >&2
  exit 1
fi

faults=0
checked=()

# The numbered list between the markers of a README, into the global arrays order and rank.
# Returns 1 when the README has no such list.
read_order() {
  local readme=$1 line name inside=0
  order=()
  rank=()
  while IFS= read -r line; do
    case "$line" in
      *"<!-- layer order"*) inside=1; continue ;;
      *"<!-- end of layer order"*) inside=0; continue ;;
    esac
    if [ "$inside" -eq 1 ] && [[ "$line" =~ ^[0-9]+\.[[:space:]]+([A-Za-z0-9_]+)[[:space:]]*$ ]]; then
      name=${BASH_REMATCH[1]}
      if [ -n "${rank[$name]+x}" ]; then
        echo "check_layers: $readme lists \"$name\" twice" >&2
        exit 1
      fi
      rank[$name]=${#order[@]}
      order+=("$name")
    fi
  done <"$readme"
  [ ${#order[@]} -gt 0 ]
}

# Checks the folders of dir against the order of dir/README.md. prefix is what an include
# names dir by ("" for SRC_DIR itself, "engine/" for src/engine); shown is how messages name
# dir ("src", "src/engine").
check_tree() {
  local dir=$1 prefix=$2 shown=$3
  local readme="$dir/README.md" sub name hit file rest lineno text inc rel own target to
  declare -gA rank=()
  order=()
  if ! read_order "$readme"; then
    echo "check_layers: no layer order found in $readme" >&2
    exit 1
  fi
  checked+=("$shown (${order[*]})")

  for sub in "$dir"/*/; do
    name=$(basename "$sub")
    if [ -z "${rank[$name]+x}" ]; then
      echo "$shown/$name: folder is not in the layer order of $shown/README.md"
      faults=$((faults + 1))
    fi
  done

  # file:line:text of every #include, then the folder each one reaches.
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    lineno=${rest%%:*}
    text=${rest#*:}
    if ! [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]]; then
      continue
    fi
    inc=${BASH_REMATCH[1]}
    rel=${file#"$dir"/}
    own=${rel%%/*}
    [ -n "${rank[$own]+x}" ] || continue
    case "$inc" in
      ./* | ../*)
        # relative to the including file: its folder within dir
        target=$(realpath -m "$(dirname "$file")/$inc")
        case "$target" in
          "$dir"/*) target=${target#"$dir"/} ;;
          *) continue ;;
        esac
        ;;
      "$prefix"*/*) target=${inc#"$prefix"} ;;
      *) continue ;; # a header beside the file, or outside dir
    esac
    to=${target%%/*}
    [ -n "${rank[$to]+x}" ] || continue
    if [ "${rank[$to]}" -gt "${rank[$own]}" ]; then
      echo "$shown/$rel:$lineno: $own includes $inc, but $to is above $own"
      faults=$((faults + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$dir" \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.in' || true)
}

check_tree "$src" "" "src"
# Folders with an order of their own inside.
for sub in "$src"/*/; do
  name=$(basename "$sub")
  if [ -f "$sub/README.md" ] && grep -q '<!-- layer order' "$sub/README.md"; then
    check_tree "${sub%/}" "$name/" "src/$name"
  fi
done

# No unit over the house limit.
max_lines=2000
while IFS= read -r file; do
  lines=$(wc -l <"$file")
  if [ "$lines" -gt "$max_lines" ]; then
    echo "src/${file#"$src"/}: $lines lines, over the $max_lines a unit may have; split it along its seams"
    faults=$((faults + 1))
  fi
done < <(find "$src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) | sort)

if [ "$faults" -gt 0 ]; then
  echo "check_layers: $faults upward include(s), unlisted folder(s) or oversized unit(s); order: ${checked[*]}"
  exit 1
fi
echo "check_layers: includes point down, no unit over $max_lines lines: ${checked[*]}"
