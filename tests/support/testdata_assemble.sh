#!/usr/bin/env bash
# testdata_assemble.sh SOURCE WORK [DATA]: scripts/testdata, copied into a
# checkout of its own, assembling a small folder from git repositories the
# test makes (one not bare with two vector files, one array pretty-printed
# and one on a single line; one bare with a ROM-sized image), with a
# manifest of its own. The vectors must come out as the folder holds them,
# byte for byte; a second run must change nothing; a file whose content
# differs from its checksum is refused; an interrupted run leaves no half
# file, and a killed one leaves nothing for good once the next has run; a
# folder or a link at a file's name never receives the file; a partial
# clone as a source is never fetched from; the failures that need
# QVZ_TESTDATA_SOURCES name it. With DATA (the configured data folder) there, the script's own list
# must find every file of it correct.
set -u
src=$1
mkdir -p "$(dirname "$2")"
work=$(mktemp -d "$2.XXXXXX") || exit 1
data=${QVZ_TESTDATA:-${3:-}}
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }

git_() { git -c user.name=t -c user.email=t@t -c init.defaultBranch=main "$@"; }

# The checkout: the script, and a deps that must not be needed.
co=$work/co
mkdir -p "$co/scripts"
cp "$src/scripts/testdata" "$co/scripts/testdata"
printf '#!/bin/sh\necho "deps started: $*"\nexit 1\n' >"$co/scripts/deps"
chmod +x "$co/scripts/deps"

# The repositories, as the public ones are: a vector file is one JSON array
# of more tests than the folder takes.
vec=$work/sources/owner/vectors
mkdir -p "$vec/v1"
cat >"$vec/v1/aa.n.json" <<'END'
[
    {
        "name": "aa n 1",
        "initial": {"pc": 1, "ram": [[1, 170]]},
        "cycles": [[1, 170, "dp-r--x-"], [2, null, "---r--x-"]]
    },
    {
        "name": "aa n 2",
        "initial": {"pc": 2, "ram": []},
        "cycles": []
    },
    {"name": "aa n 3", "initial": {"pc": 3, "ram": []}, "cycles": [[3, null, "wait"]]}
]
END
printf '[{"name": "bb 0000", "final": {"a": 1, "pc": 2}, "cycles": [[null, null, "wait"]]}, {"name": "bb 0001", "final": {"a": 0, "pc": 0}, "cycles": []}]' >"$vec/v1/bb.json"
(cd "$vec" && git_ init -q && git_ add -A && git_ commit -q -m vectors) || exit 1
vec_commit=$(git -C "$vec" rev-parse HEAD)

roms=$work/sources/owner/roms
mkdir -p "$work/roms-tree/demo"
head -c 262144 /dev/urandom >"$work/roms-tree/demo/demo.sfc"
printf 'Demo\n\nMIT\n' >"$work/roms-tree/demo/readme.md"
(cd "$work/roms-tree" && git_ init -q && git_ add -A && git_ commit -q -m roms && git_ clone -q --bare . "$roms") || exit 1
rom_commit=$(git -C "$roms" rev-parse HEAD)

# What the folder must hold: the leading tests, one compact object a line.
mkdir -p "$work/want/vec/v1" "$work/want/roms"
printf '%s\n' '[' \
  '{"name":"aa n 1","initial":{"pc":1,"ram":[[1,170]]},"cycles":[[1,170,"dp-r--x-"],[2,null,"---r--x-"]]},' \
  '{"name":"aa n 2","initial":{"pc":2,"ram":[]},"cycles":[]}' ']' >"$work/want/vec/v1/aa.n.json"
printf '%s\n' '[' '{"name":"bb 0000","final":{"a":1,"pc":2},"cycles":[[null,null,"wait"]]}' ']' >"$work/want/vec/v1/bb.json"
cp "$work/roms-tree/demo/demo.sfc" "$work/want/roms/demo.sfc"
cp "$work/roms-tree/demo/readme.md" "$work/want/roms/demo.readme.md"
sum() { sha256sum <"$work/want/$1" | cut -d' ' -f1; }

manifest() { # manifest [WRONG-SHA-FOR-bb]
  cat <<END
# a comment, and a blank line

repo owner/vectors $vec_commit
$(sum vec/v1/aa.n.json) 2 v1/aa.n.json vec/v1/aa.n.json.gz
${1:-$(sum vec/v1/bb.json)} 1 v1/bb.json vec/v1/bb.json.gz
repo owner/roms $rom_commit
$(sum roms/demo.sfc) - demo/demo.sfc roms/demo.sfc
$(sum roms/demo.readme.md) - demo/readme.md roms/demo.readme.md
END
}
manifest >"$work/manifest"

# run NAME [VAR=VALUE...] [-- ARG...]: the script, offline, its output in NAME.log.
run() {
  local name=$1 args=()
  shift
  local envs=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
  [ $# -eq 0 ] || { shift; args=("$@"); }
  (cd "$work" && env -u QVZ_TESTDATA QVZ_TESTDATA_SOURCES="$work/sources" QVZ_TESTDATA_MANIFEST="$work/manifest" TMPDIR="$work/tmp" \
     "${envs[@]}" timeout 60 "$co/scripts/testdata" "${args[@]}") >"$work/$name.log" 2>&1
  rc=$?
}
expect() { grep -q -- "$2" "$work/$1.log" || { say_fail "$1: no line matching '$2'"; cat "$work/$1.log"; }; }
# same DIR: DIR holds what the folder must, the vectors compressed.
same() {
  local f
  for f in vec/v1/aa.n.json vec/v1/bb.json; do
    gzip -dc "$1/$f.gz" 2>/dev/null | cmp -s - "$work/want/$f" || say_fail "$1/$f.gz is not what it must be"
  done
  for f in roms/demo.sfc roms/demo.readme.md; do
    cmp -s "$1/$f" "$work/want/$f" || say_fail "$1/$f is not what it must be"
  done
}
no_temp() {
  local left
  left=$(find "$1" -name '.*' -type f 2>/dev/null)
  [ -z "$left" ] || say_fail "temporary files left: $left"
}
state() { find "$1" -type f -printf '%i %T@ %s %p\n' | sort; }

# Without FOLDER: the folder shared/testdata next to the checkout's folder.
mkdir "$work/tmp"
run first
out=$work/shared/testdata
[ "$rc" -eq 0 ] || { say_fail "first run: status $rc"; cat "$work/first.log"; }
same "$out"
no_temp "$out"
expect first "^The public test data in $out:"
expect first "^owner/vectors: 2 of 2 files to fetch"
expect first "wrote vec/v1/aa.n.json.gz (tests 0-1 of v1/aa.n.json)"
expect first "wrote roms/demo.sfc (demo/demo.sfc)"
expect first "^4 files: 4 written, 0 there and correct (skipped).$"

# Again: nothing written, nothing fetched, every file as it was.
before=$(state "$out")
run again
[ "$rc" -eq 0 ] || say_fail "second run: status $rc"
[ "$(state "$out")" = "$before" ] || say_fail "the second run changed the folder"
expect again "^owner/roms: all 2 files there and correct, nothing fetched$"
expect again "^4 files: 0 written, 4 there and correct (skipped).$"

# A damaged file (and a missing one) is written again, the others are left.
printf 'x' >"$out/vec/v1/aa.n.json.gz"
rm "$out/roms/demo.readme.md"
run mend
[ "$rc" -eq 0 ] || say_fail "mend: status $rc"
same "$out"
expect mend "^4 files: 2 written, 2 there and correct (skipped).$"

# FOLDER, then QVZ_TESTDATA; a source that gives other content than its
# checksum says is refused and nothing is written in its place.
manifest 0000000000000000000000000000000000000000000000000000000000000000 >"$work/manifest"
run wrong -- "$work/wrong"
[ "$rc" -eq 1 ] || say_fail "wrong checksum: status $rc, not 1"
expect wrong "FAILED vec/v1/bb.json.gz: the SHA-256 of what v1/bb.json gives is $(sum vec/v1/bb.json), not 0000"
expect wrong "^4 files: 3 written, 0 there and correct (skipped), 1 FAILED.$"
[ ! -e "$work/wrong/vec/v1/bb.json.gz" ] || say_fail "a file refused was written"
[ -e "$work/wrong/roms/demo.sfc" ] || say_fail "the other files were not written after a refusal"
no_temp "$work/wrong"
manifest >"$work/manifest"
run env QVZ_TESTDATA="$work/env"
[ "$rc" -eq 0 ] || say_fail "QVZ_TESTDATA: status $rc"
same "$work/env"

# A source without the commit, or without the file, or with too few tests.
sed "s/^repo owner\/roms .*/repo owner\/roms 1234567890123456789012345678901234567890/" "$work/manifest" >"$work/nocommit"
run nocommit QVZ_TESTDATA_MANIFEST="$work/nocommit" -- "$work/nocommit.out"
[ "$rc" -eq 1 ] || say_fail "no commit: status $rc"
expect nocommit "no commit 1234567890123456789012345678901234567890 in $work/sources/owner/roms"
expect nocommit "^4 files: 2 written, 0 there and correct (skipped), 2 FAILED.$"
sed -e "s/ 2 v1\/aa.n.json/ 4 v1\/aa.n.json/" -e "s/ demo\/readme.md / demo\/README /" "$work/manifest" >"$work/short"
run short QVZ_TESTDATA_MANIFEST="$work/short" -- "$work/short.out"
[ "$rc" -eq 1 ] || say_fail "too few tests: status $rc"
expect short "FAILED vec/v1/aa.n.json.gz: v1/aa.n.json: 3 tests, fewer than 4"
expect short "FAILED roms/demo.readme.md: demo/README is not in the commit"

# Interrupted while a file is written: gzip writes half of it and fails
# (as on a full disk), or the script is stopped (TERM: it cleans up; KILL:
# it cannot). Never a half file under the file's own name; the next run
# completes the folder.
mkdir "$work/bin"
cat >"$work/bin/gzip" <<END
#!/bin/bash
case "\$1" in
  -9) head -c 100 "\${@: -1}"
      [ "\$STOP_WITH" = fail ] && exit 1
      kill -\$STOP_WITH \$PPID; sleep 1; exit 0 ;;
  *) exec /bin/gzip "\$@" ;;
esac
END
chmod +x "$work/bin/gzip"
for sig in fail TERM KILL; do
  run "stop$sig" PATH="$work/bin:$PATH" STOP_WITH=$sig -- "$work/stop$sig"
  [ "$rc" -ne 0 ] || say_fail "stopped with $sig: status 0"
  [ ! -e "$work/stop$sig/vec/v1/aa.n.json.gz" ] || say_fail "stopped with $sig: a half file in its place"
  [ "$sig" = KILL ] || no_temp "$work/stop$sig"
  run "after$sig" -- "$work/stop$sig"
  [ "$rc" -eq 0 ] || say_fail "the run after $sig: status $rc"
  same "$work/stop$sig"
  no_temp "$work/stop$sig"
done
expect stopfail "FAILED vec/v1/aa.n.json.gz: it could not be written"
[ -z "$(ls -A "$work/tmp")" ] || say_fail "work folders left in the temporary folder: $(ls -A "$work/tmp")"

# A folder at a file's name is refused; a link to a folder there is
# replaced by the file, and nothing is written where it pointed.
mkdir -p "$work/odd/roms/demo.sfc" "$work/odd/vec/v1" "$work/elsewhere"
ln -s "$work/elsewhere" "$work/odd/vec/v1/bb.json.gz"
run odd -- "$work/odd"
[ "$rc" -eq 1 ] || say_fail "a folder at a file's name: status $rc, not 1"
expect odd "FAILED roms/demo.sfc: $work/odd/roms/demo.sfc is a folder"
expect odd "^4 files: 3 written, 0 there and correct (skipped), 1 FAILED.$"
inside=$(find "$work/odd/roms/demo.sfc" "$work/elsewhere" -mindepth 1)
[ -z "$inside" ] || say_fail "a file was written into a folder at its name: $inside"
[ -f "$work/odd/vec/v1/bb.json.gz" ] && [ ! -L "$work/odd/vec/v1/bb.json.gz" ] || say_fail "the link at a file's name is still there"
gzip -dc "$work/odd/vec/v1/bb.json.gz" 2>/dev/null | cmp -s - "$work/want/vec/v1/bb.json" || say_fail "the file put in place of a link is wrong"

# A partial clone as a source, its blobs left on its remote: the remote is
# not asked, and the failure says why.
git -C "$roms" config uploadpack.allowfilter true
mkdir -p "$work/partial/owner"
cp -a "$vec" "$work/partial/owner/vectors"
git clone -q --bare --filter=blob:none "file://$roms" "$work/partial/owner/roms" || say_fail "no partial clone could be made"
run partial QVZ_TESTDATA_SOURCES="$work/partial" -- "$work/partial.out"
[ "$rc" -eq 1 ] || say_fail "a partial clone: status $rc, not 1"
expect partial "FAILED roms/demo.sfc: the content of demo/demo.sfc is not in the local repository $work/partial/owner/roms"
GIT_NO_LAZY_FETCH=1 git --git-dir "$work/partial/owner/roms" cat-file -e "$(git -C "$roms" rev-parse HEAD:demo/demo.sfc)" 2>/dev/null &&
  say_fail "the partial clone fetched from its remote"

# Where QVZ_TESTDATA_SOURCES helps, it is named: in --help, without a
# network, and for a folder of it that is not there.
run help -- --help
[ "$rc" -eq 0 ] || say_fail "--help: status $rc"
expect help "QVZ_TESTDATA_SOURCES=DIR reads the"
mkdir "$work/offline"
cat >"$work/offline/git" <<END
#!/bin/sh
for a; do
  [ "\$a" = fetch ] && { echo "fatal: unable to access 'https://github.com/': Could not resolve host: github.com" >&2; exit 128; }
done
exec $(command -v git) "\$@"
END
chmod +x "$work/offline/git"
(cd "$work" && env -u QVZ_TESTDATA -u QVZ_TESTDATA_SOURCES PATH="$work/offline:$PATH" QVZ_TESTDATA_MANIFEST="$work/manifest" \
   TMPDIR="$work/tmp" timeout 60 "$co/scripts/testdata" "$work/offline.out") >"$work/offline.log" 2>&1
rc=$?
[ "$rc" -eq 1 ] || say_fail "without a network: status $rc, not 1"
expect offline "could not fetch commit $vec_commit of https://github.com/owner/vectors (without a network, QVZ_TESTDATA_SOURCES=DIR reads"
expect offline "copies of them in DIR/OWNER/REPO: docs/testdata.md, \"How scripts/testdata builds it\")"
run nosources QVZ_TESTDATA_SOURCES="$work/nowhere" -- "$work/nosources.out"
[ "$rc" -eq 1 ] || say_fail "no sources folder: status $rc, not 1"
expect nosources "there is no folder $work/nowhere (QVZ_TESTDATA_SOURCES)"
sed "s/^repo owner\/roms /repo owner\/gone /" "$work/manifest" >"$work/norepo"
run norepo QVZ_TESTDATA_MANIFEST="$work/norepo" -- "$work/norepo.out"
[ "$rc" -eq 1 ] || say_fail "no repository folder: status $rc, not 1"
expect norepo "there is no folder $work/sources/owner/gone: QVZ_TESTDATA_SOURCES=$work/sources reads the repositories"

# The script's own list against the data folder (read only: no source).
if [ -n "$data" ] && [ -d "$data/65816" ]; then
  (env QVZ_TESTDATA_SOURCES="$work/none" timeout 300 "$src/scripts/testdata" "$data") >"$work/data.log" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] || say_fail "the list of scripts/testdata against $data: status $rc"
  expect data "^344 files: 0 written, 344 there and correct (skipped).$"
else
  echo "no test data folder: the script's list of files is not checked against it"
fi

grep -h "deps started" "$work"/*.log && say_fail "scripts/deps was started"
[ "$fail" -eq 0 ] && rm -rf "$work"
[ "$fail" -eq 0 ] && echo "scripts/testdata OK"
exit "$fail"
