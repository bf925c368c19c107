#!/usr/bin/env bash
# setup_options.sh SOURCE WORK: the build reads the program's options from
# scripts/setup's program_option by src/app/options.cmake: every option,
# whatever its letters and digits, or a refusal that names what it found.
set -u
src=$1 work=$2
mkdir -p "$work" || exit 1
fail=0
# name | the lines of the list ("-": no program_option at all) | what is
# printed: the options, or the refusal
cases=(
  "options of letters|    --rom --import\n    -h --help|--rom --import -h --help"
  "a digit and capitals|    --x2 -V --Rom-3|--x2 -V --Rom-3"
  "a word that is no option|    --rom rom|lists \"rom\", which is no option"
  "a dash alone|    --rom -|lists \"-\", which is no option"
  "an empty list||lists no option"
  "no list at all|-|holds no list of the program's options"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name lines want <<<"$row"
  setup=$work/setup
  if [ "$lines" = - ]; then
    printf '#!/usr/bin/env bash\necho setup\n' >"$setup"
  else
    printf '#!/usr/bin/env bash\n\nprogram_option() {\n  local o options=(\n%b\n  )\n  return 1\n}\n' "$lines" >"$setup"
  fi
  got=$(cmake -DSETUP="$setup" -P "$src/src/app/options.cmake" 2>&1 | tr '\n' ' ')
  case "$want" in
    --*) [ "$got" = "$want " ] || { echo "FAIL: $name: read \"$got\", not \"$want\""; fail=1; } ;;
    *) grep -qF -- "$want" <<<"$got" || { echo "FAIL: $name: said \"$got\", not \"$want\""; fail=1; } ;;
  esac
done
[ "$fail" -eq 0 ] && echo "${#cases[@]} lists read as setup has them"
exit "$fail"
