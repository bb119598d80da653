#!/usr/bin/env bash
# Checks that the source folders include downward only.
#   tools/check_layers.sh [SRC_DIR]      (default: the src folder beside this script's folder)
# Reads the order of the folders from SRC_DIR/README.md (the numbered list between the "layer
# order" markers, lowest first) and names every file and line of SRC_DIR whose #include reaches a
# folder listed after the file's own. Also fails when a folder of SRC_DIR is not in the list, so a
# new folder gets its place before it gets includes. Exit status 0 when all is well, 1 otherwise.
set -euo pipefail
src=${1:-"$(cd "$(dirname "$0")/.." && pwd)/src"}
src=$(realpath "$src")
readme="$src/README.md"
if [ ! -f "$readme" ]; then
  echo "check_layers: $readme not found" >&2
  exit 1
fi

declare -A rank=()
order=()
inside=0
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
if [ ${#order[@]} -eq 0 ]; then
  echo "check_layers: no layer order found in $readme" >&2
  exit 1
fi

faults=0
for dir in "$src"/*/; do
  name=$(basename "$dir")
  if [ -z "${rank[$name]+x}" ]; then
    echo "src/$name: folder is not in the layer order of src/README.md"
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
  rel=${file#"$src"/}
  own=${rel%%/*}
  [ -n "${rank[$own]+x}" ] || continue
  case "$inc" in
    ./* | ../*)
      # relative to the including file: its folder within SRC_DIR
      target=$(realpath -m "$(dirname "$file")/$inc")
      case "$target" in
        "$src"/*) target=${target#"$src"/} ;;
        *) continue ;;
      esac
      ;;
    */*) target=$inc ;;
    *) continue ;; # a header beside the file
  esac
  to=${target%%/*}
  [ -n "${rank[$to]+x}" ] || continue
  if [ "${rank[$to]}" -gt "${rank[$own]}" ]; then
    echo "src/$rel:$lineno: $own includes $inc, but $to is above $own"
    faults=$((faults + 1))
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$src" \
  --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.in' || true)

if [ "$faults" -gt 0 ]; then
  echo "check_layers: $faults upward include(s) or unlisted folder(s); order: ${order[*]}"
  exit 1
fi
echo "check_layers: includes point down (${order[*]})"
