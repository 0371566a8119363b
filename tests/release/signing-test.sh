#!/usr/bin/env bash
# Signing with a throw-away self-signed certificate: the binaries, an installer (whose uninstaller is signed while it
# is built) and an MSI (whose custom action likewise) verify with osslsigncode; a detached signature of a checksum
# file verifies with openssl and fails on a changed file; the password never shows in the output; a wrong password
# fails and leaves the file as it was; the same signing time gives the same bytes; and signing without a time stamp
# is refused unless the build says it is a test.
# Usage: signing-test.sh TOOLS_RELEASE_DIR BIN_DIR
set -euo pipefail
tools=$1 bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1766534400
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

umask 077
password="throw-away $RANDOM$RANDOM pass"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
    -subj "/CN=Glimmet test signing" -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/test.pfx" \
    -passout fd:3 3< <(printf '%s' "$password")
export GLIMMET_SIGN_PFX=$work/test.pfx GLIMMET_SIGN_PASS=$password GLIMMET_SIGN_CA=$work/cert.pem

# No time-stamp server and no word that this is a test: refused, with a message naming the setting, file unchanged.
cp "$bin/Updater.exe" "$work/unstamped.exe"
if bash "$tools/sign.sh" "$work/unstamped.exe" >"$work/output" 2>&1; then
    fail "signing without a time stamp was not refused"
fi
grep -q "GLIMMET_SIGN_TS" "$work/output" || fail "the refusal does not name GLIMMET_SIGN_TS: $(cat "$work/output")"
cmp -s "$bin/Updater.exe" "$work/unstamped.exe" || fail "a refused signing changed the file"
export GLIMMET_SIGN_UNSTAMPED=1

mkdir "$work/bin" "$work/again"
cp "$bin/Glimmet.exe" "$bin/HOOKPROC.DLL" "$bin/Updater.exe" "$bin/THIRD-PARTY-NOTICES.txt" "$work/bin/"
cp -r "$bin/tessdata" "$work/bin/"
cp "$bin/Updater.exe" "$work/again/"
{
    bash "$tools/sign.sh" "$work/bin/Glimmet.exe" "$work/bin/HOOKPROC.DLL" "$work/bin/Updater.exe" &&
        bash "$tools/build-installer.sh" "$work/bin" "$work/Glimmet-setup.exe" 1.0.0 1.0.0.0 &&
        bash "$tools/build-msi.sh" "$work/bin" "$work/Glimmet.msi" 1.0.0 &&
        bash "$tools/sign.sh" "$work/Glimmet-setup.exe" "$work/Glimmet.msi" &&
        bash "$tools/sign.sh" "$work/again/Updater.exe" &&
        (cd "$work" && sha256sum Glimmet-setup.exe Glimmet.msi >SHA256SUMS) &&
        bash "$tools/sign.sh" --detached "$work/SHA256SUMS"
} >"$work/output" 2>&1 || fail "signing failed: $(cat "$work/output")"
grep -qF -- "$password" "$work/output" && fail "the password shows in the output"
grep -q "^sign.sh: signed and verified EndRunningProgram.dll" "$work/output" ||
    fail "the MSI's custom action was not signed: $(cat "$work/output")"

for f in bin/Glimmet.exe bin/HOOKPROC.DLL bin/Updater.exe Glimmet-setup.exe Glimmet.msi; do
    osslsigncode verify -CAfile "$work/cert.pem" -in "$work/$f" >"$work/verify" 2>&1 ||
        fail "$f does not verify: $(tail -3 "$work/verify")"
    grep -q "Message digest algorithm *: SHA256" "$work/verify" || fail "$f is not signed with SHA-256"
done
cmp -s "$work/bin/Updater.exe" "$work/again/Updater.exe" || fail "signing the same file at the same time differs"

# The checksums' signature as a user checks it on Linux (docs/release.md), and the same check of a changed file.
verify_sums() {
    openssl cms -verify -binary -inform DER -in "$work/SHA256SUMS.p7s" -content "$1" -purpose any \
        -CAfile "$work/cert.pem" -out /dev/null >"$work/verify" 2>&1
}
verify_sums "$work/SHA256SUMS" || fail "SHA256SUMS.p7s does not verify: $(cat "$work/verify")"
sed 's/^./0/' "$work/SHA256SUMS" >"$work/changed"
verify_sums "$work/changed" && fail "SHA256SUMS.p7s verifies a changed file"

cp "$bin/Updater.exe" "$work/unsigned.exe"
cp "$work/unsigned.exe" "$work/wrong.exe"
if GLIMMET_SIGN_PASS="not $password" bash "$tools/sign.sh" "$work/wrong.exe" >"$work/output" 2>&1; then
    fail "a wrong password signed"
fi
cmp -s "$work/unsigned.exe" "$work/wrong.exe" || fail "a failed signing changed the file"
((status == 0)) && echo "signing and verification work"
exit $status
