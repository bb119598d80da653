#!/usr/bin/env bash
# Checks that tools/deps.sh names every Debian package the configured build uses.
#   tools/check_deps.sh BUILD_DIR [DEPS_SCRIPT]    (DEPS_SCRIPT: default tools/deps.sh)
# deps.sh installs without recommended packages, so a package the build needs must be listed
# there or be a hard dependency (Depends, Pre-Depends, followed recursively) of a listed one.
# The files the build uses: the CMake package configuration files of every <Name>_DIR of the
# CMake cache, its programs and run-time data files (FILEPATH entries, such as the icon theme's
# index) and the libraries among them that the build links,
# the pkg-config files of its pkg_check_modules() modules, and the shared libraries that `ldd`
# lists for the built programs and libraries. Each file's owner comes from `dpkg -S`. Fails naming
# every package that is neither listed nor reached, and a file that needs it.
set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [DEPS_SCRIPT]" >&2
  exit 2
fi
build=$(realpath "$1")
deps=${2:-"$(cd "$(dirname "$0")" && pwd)/deps.sh"}
cache="$build/CMakeCache.txt"
for f in "$cache" "$deps"; do
  if [ ! -f "$f" ]; then
    echo "check_deps: $f not found" >&2
    exit 2
  fi
done
for tool in dpkg dpkg-query ldd; do
  if ! command -v "$tool" >/dev/null; then
    echo "check_deps: $tool is missing; this check needs a Debian system" >&2
    exit 2
  fi
done
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")

# The words of one NAME=( ... ) array of deps.sh.
array_words() {
  awk -v name="$1" '
    !on && $0 ~ "^[[:space:]]*" name "=\\(" { on = 1; sub("^[[:space:]]*" name "=\\(", "") }
    on { sub(/#.*/, ""); done = sub(/\).*/, ""); n = split($0, w, /[[:space:]]+/)
         for (i = 1; i <= n; i++) if (w[i] != "") print w[i]
         if (done) exit }' "$deps"
}
# The packages of deps.sh: its PACKAGES list, and for a sanitized build (clang, the sanitizers'
# runtime, llvm's tools) the SANITIZE_PACKAGES that deps.sh --sanitize adds.
mapfile -t listed < <(array_words PACKAGES)
if [ ${#listed[@]} -eq 0 ]; then
  echo "check_deps: no PACKAGES=( ... ) list in $deps" >&2
  exit 2
fi
if grep -qE '^BRENVO_SANITIZE:BOOL=(ON|TRUE|1|YES)$' "$cache"; then
  mapfile -t sanitize_listed < <(array_words SANITIZE_PACKAGES)
  if [ ${#sanitize_listed[@]} -eq 0 ]; then
    echo "check_deps: a sanitized build, and no SANITIZE_PACKAGES=( ... ) list in $deps" >&2
    exit 2
  fi
  listed+=("${sanitize_listed[@]}")
fi

# The hard-dependency closure of the listed packages over what is installed, from one
# dpkg-query call. Of the alternatives of a dependency ("a | b") the first one installed counts;
# a virtual name counts through its installed providers.
closure=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
  awk -F'\t' -v roots="${listed[*]}" '
    function bare(s) { gsub(/\(.*\)/, "", s); gsub(/[[:space:]]/, "", s); sub(/:.*/, "", s); return s }
    $1 ~ /^.i/ {
      installed[$2] = 1; deps[$2] = $4
      n = split($3, p, ","); for (i = 1; i <= n; i++) { v = bare(p[i]); if (v != "") prov[v] = prov[v] " " $2 }
    }
    END {
      n = split(roots, r, " ")
      for (i = 1; i <= n; i++) {
        if (!(r[i] in installed)) { print "!" r[i]; continue }
        queue[++tail] = r[i]; seen[r[i]] = 1
      }
      while (head < tail) {
        pkg = queue[++head]; print pkg
        m = split(deps[pkg], clause, ",")
        for (j = 1; j <= m; j++) {
          k = split(clause[j], alt, "|")
          for (a = 1; a <= k; a++) {
            name = bare(alt[a]); if (name == "") continue
            if (name in installed) targets = name
            else if (name in prov) targets = prov[name]
            else continue
            t = split(targets, tv, " ")
            for (x = 1; x <= t; x++) if (!(tv[x] in seen)) { seen[tv[x]] = 1; queue[++tail] = tv[x] }
            break
          }
        }
      }
    }')
missing_listed=$(grep '^!' <<<"$closure" | cut -c2- || true)
if [ -n "$missing_listed" ]; then
  echo "check_deps: listed but not installed (run tools/deps.sh): $(tr '\n' ' ' <<<"$missing_listed")"
  exit 1
fi
declare -A reached=()
while IFS= read -r p; do reached[$p]=1; done <<<"$closure"

# The files the build uses.
files=()
libraries=()
tools=()
# The compilers, as CMake resolved them (the cache keeps the name it was given, clang++ say).
while IFS= read -r compiler; do
  [ -f "$compiler" ] && files+=("$compiler")
done < <(sed -n 's/^set(CMAKE_[A-Z]*_COMPILER "\(\/[^"]*\)")$/\1/p' "$build"/CMakeFiles/*/CMake*Compiler.cmake 2>/dev/null)
while IFS= read -r line; do
  value=${line#*=}
  case "$value" in /*) ;; *) continue ;; esac
  case "$value" in "$build"/* | "$source_dir"/*) continue ;; esac
  if [[ "$line" =~ ^CMAKE_([A-Z]+_COMPILER_)?(AR|RANLIB|LINKER|NM|OBJCOPY|OBJDUMP|READELF|STRIP|ADDR2LINE|DLLTOOL|MT|TAPI):FILEPATH= ]] &&
    [ -f "$value" ]; then
    tools+=("$value") # counted below when a build rule runs it
  elif [[ "$line" == *_DIR:PATH=* ]] && [ -d "$value" ]; then
    # The package's own configuration file only: the folder may also hold the configuration
    # files of optional plugins from other packages (Qt6Gui's, say), which are read only when
    # they are installed.
    name=${line%%_DIR:PATH=*}
    for f in "$value/${name}Config.cmake" "$value/${name,,}-config.cmake"; do
      [ -f "$f" ] && files+=("$f")
    done
  elif [[ "$line" == *:FILEPATH=* ]] && [ -f "$value" ]; then
    case "$value" in
      *.so | *.so.* | *.a) libraries+=("$value") ;; # counted below when something links it
      *) files+=("$value") ;;
    esac
  fi
done < <(grep -E '^[A-Za-z0-9_.+-]+:(PATH|FILEPATH)=' "$cache")
# A library that a find module found on the side (an optional part) counts only when a link
# line of the build names it.
if [ ${#libraries[@]} -gt 0 ]; then
  mapfile -t linked < <(find "$build" \( -name build.ninja -o -name link.txt \) -type f \
    -exec grep -ohF "$(printf '%s\n' "${libraries[@]}")" {} + 2>/dev/null | sort -u)
  files+=("${linked[@]}")
fi
# CMake looks for the binary tools that go with the compiler (a linker, an archiver, nm, strip,
# ...); one counts only when a rule of the build runs it. The compiler's driver links, with the
# linker the link options choose, so the linker CMake found beside clang is not used.
if [ ${#tools[@]} -gt 0 ]; then
  mapfile -t run < <(find "$build" \( -name '*.ninja' -o -name '*.make' -o -name link.txt \) -type f \
    -exec grep -ohE "$(printf '%s\n' "${tools[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g; s/$/([[:space:]]|$)/' |
      paste -sd'|')" {} + 2>/dev/null | sed 's/[[:space:]]*$//' | sort -u)
  files+=("${run[@]}")
fi
if command -v pkg-config >/dev/null; then
  while IFS= read -r module; do
    [ -n "$module" ] || continue
    pc=$(pkg-config --path "$module" 2>/dev/null || true)
    [ -n "$pc" ] && files+=("$(realpath "$pc")")
  done < <(sed -n 's/^[A-Za-z0-9_]*_MODULE_NAME:INTERNAL=//p' "$cache")
fi
mapfile -t programs < <(find "$build" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) \
  -not -path '*/CMakeFiles/*' -not -name '*.sh' -not -name '*.cmake' -not -name '*.txt')
unresolved=()
if [ ${#programs[@]} -gt 0 ]; then
  while IFS= read -r line; do
    if [[ "$line" =~ ^[[:space:]]*([^[:space:]]+)[[:space:]]=\>[[:space:]]not[[:space:]]found ]]; then
      unresolved+=("${BASH_REMATCH[1]}")
    elif [[ "$line" =~ =\>[[:space:]](/[^[:space:]]+) ]]; then
      case "${BASH_REMATCH[1]}" in "$build"/*) continue ;; esac
      files+=("${BASH_REMATCH[1]}")
    fi
  done < <(ldd "${programs[@]}" 2>/dev/null || true)
fi
if [ ${#unresolved[@]} -gt 0 ]; then
  echo "check_deps: the built programs need libraries that are not installed: $(printf '%s\n' "${unresolved[@]}" | sort -u | tr '\n' ' ')"
  exit 1
fi
mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u)

# Owners of the files, from one dpkg -S call. A file dpkg does not know by the name it was found
# under is looked up under the other half of the merged /usr, then by its resolved name.
mapfile -t resolved < <(realpath -m "${files[@]}")
declare -A asked=()
candidates=()
for i in "${!files[@]}"; do
  f=${files[$i]}
  c="$f ${f/#\/usr\/lib\//\/lib/} ${f/#\/lib\//\/usr\/lib/} ${resolved[$i]}"
  candidates+=("$c")
  for a in $c; do asked[$a]=1; done
done
declare -A owned=()
while IFS=$'\t' read -r path pkgs; do
  owned[$path]=${owned[$path]:+${owned[$path]},}$pkgs
done < <(dpkg -S "${!asked[@]}" 2>/dev/null | awk '
  /^diversion by / { next }
  { i = index($0, ": /"); if (i == 0) next
    n = split(substr($0, 1, i - 1), p, /, */); out = ""
    for (j = 1; j <= n; j++) { sub(/:.*/, "", p[j]); out = out (j > 1 ? "," : "") p[j] }
    print substr($0, i + 2) "\t" out }' || true)
declare -A owners=()
for i in "${!files[@]}"; do
  for a in ${candidates[$i]}; do
    if [ -n "${owned[$a]+x}" ]; then
      owners[${files[$i]}]=${owned[$a]}
      break
    fi
  done
done

declare -A needs=()
unowned=()
for f in "${files[@]}"; do
  if [ -z "${owners[$f]+x}" ]; then
    unowned+=("$f")
    continue
  fi
  ok=0
  IFS=, read -ra pkgs <<<"${owners[$f]}"
  for p in "${pkgs[@]}"; do
    [ -n "${reached[$p]+x}" ] && ok=1 && break
  done
  if [ "$ok" -eq 0 ]; then
    key=$(tr ',' '\n' <<<"${owners[$f]}" | sort -u | paste -sd' ')
    needs[$key]=${needs[$key]:-$f}
  fi
done
if [ ${#unowned[@]} -gt 0 ]; then
  echo "check_deps: not from a Debian package (not checked): ${unowned[*]}"
fi
if [ ${#needs[@]} -gt 0 ]; then
  for key in "${!needs[@]}"; do
    echo "check_deps: package $key is not in $(basename "$deps") nor a hard dependency of one listed there (needed for ${needs[$key]})"
  done | sort
  exit 1
fi
echo "check_deps: ${#files[@]} files from ${#listed[@]} listed packages and their ${#reached[@]}-package closure"
