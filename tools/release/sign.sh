#!/usr/bin/env bash
# Signs PE files in place with osslsigncode (Authenticode, SHA-256) and verifies each signature afterwards.
# Usage: sign.sh FILE...
# From the environment: GLIMMET_SIGN_PFX (PKCS#12 file with the key and certificate), GLIMMET_SIGN_PASS (its
# password), optionally GLIMMET_SIGN_TS (an RFC 3161 time-stamp server) and GLIMMET_SIGN_CA (the certificates the
# verification trusts; by default the system's). The password reaches osslsigncode and openssl through a pipe on a
# file descriptor, never through a command line or a file, and is never printed.
# Without a time-stamp server the signing time is SOURCE_DATE_EPOCH (when set), so that a signed release is as
# reproducible as an unsigned one; a time-stamp makes every signing differ.
set -euo pipefail

: "${GLIMMET_SIGN_PFX:?GLIMMET_SIGN_PFX must name the PKCS#12 file}"
[[ -n ${GLIMMET_SIGN_PASS+set} ]] || {
    echo "sign.sh: GLIMMET_SIGN_PASS must be set" >&2
    exit 2
}
[[ -r $GLIMMET_SIGN_PFX ]] || {
    echo "sign.sh: cannot read $GLIMMET_SIGN_PFX" >&2
    exit 2
}

# The signer's certificate, by its hash: verification accepts only a signature made with this certificate.
leaf=$(openssl pkcs12 -in "$GLIMMET_SIGN_PFX" -nokeys -clcerts -passin fd:3 3< <(printf '%s' "$GLIMMET_SIGN_PASS") \
    2>/dev/null | openssl x509 -outform DER 2>/dev/null | sha256sum | cut -d' ' -f1) || leaf=
# An empty input hashes too: that is no certificate.
[[ $leaf =~ ^[0-9a-f]{64}$ && $leaf != e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 ]] || {
    echo "sign.sh: no certificate in $GLIMMET_SIGN_PFX (or a wrong password)" >&2
    exit 1
}

sign_args=(-h sha256 -n Glimmet)
if [[ -n ${GLIMMET_SIGN_TS:-} ]]; then
    sign_args+=(-ts "$GLIMMET_SIGN_TS")
elif [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
    sign_args+=(-time "$SOURCE_DATE_EPOCH")
fi
verify_args=(-require-leaf-hash "sha256:$leaf")
[[ -n ${GLIMMET_SIGN_CA:-} ]] && verify_args+=(-CAfile "$GLIMMET_SIGN_CA")

for file in "$@"; do
    work=$(mktemp -d)
    signed=$work/signed
    log=$work/log
    if ! osslsigncode sign -pkcs12 "$GLIMMET_SIGN_PFX" -readpass /dev/fd/3 "${sign_args[@]}" \
        -in "$file" -out "$signed" 3< <(printf '%s' "$GLIMMET_SIGN_PASS") >"$log" 2>&1; then
        echo "sign.sh: signing $file failed:" >&2
        cat "$log" >&2
        rm -rf "$work"
        exit 1
    fi
    if ! osslsigncode verify "${verify_args[@]}" -in "$signed" >"$log" 2>&1; then
        echo "sign.sh: the signature of $file does not verify:" >&2
        cat "$log" >&2
        rm -rf "$work"
        exit 1
    fi
    chmod --reference="$file" "$signed"
    mv -f "$signed" "$file"
    rm -rf "$work"
    echo "sign.sh: signed and verified ${file##*/}"
done
