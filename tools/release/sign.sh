#!/usr/bin/env bash
# Signs PE and MSI files in place with osslsigncode (Authenticode, SHA-256) and verifies each signature afterwards;
# with --detached, writes FILE.p7s beside each FILE instead: a detached CMS signature (DER) with the same certificate,
# verified with openssl.
# Usage: sign.sh FILE...   sign.sh --detached FILE...   (no FILE: only checks the settings)
# From the environment: GLIMMET_SIGN_PFX (PKCS#12 file with the key and certificate), GLIMMET_SIGN_PASS (its
# password), GLIMMET_SIGN_TS (an RFC 3161 time-stamp server) and optionally GLIMMET_SIGN_CA (the certificates the
# verification trusts; by default the system's). The password reaches osslsigncode and openssl through a pipe on a
# file descriptor, never through a command line or a file, and is never printed; so does the key.
# A signature without a time stamp turns invalid when the certificate expires, so the time-stamp server is required;
# GLIMMET_SIGN_UNSTAMPED=1 says the build is a test and signs without one, at SOURCE_DATE_EPOCH (when set), so that
# such a signed build is as reproducible as an unsigned one. The detached signature carries no signed attributes
# (no signing time): it is the same for the same file and certificate.
set -euo pipefail

detached=0
if [[ ${1:-} == --detached ]]; then
    detached=1
    shift
fi

: "${GLIMMET_SIGN_PFX:?GLIMMET_SIGN_PFX must name the PKCS#12 file}"
[[ -n ${GLIMMET_SIGN_PASS+set} ]] || {
    echo "sign.sh: GLIMMET_SIGN_PASS must be set" >&2
    exit 2
}
[[ -r $GLIMMET_SIGN_PFX ]] || {
    echo "sign.sh: cannot read $GLIMMET_SIGN_PFX" >&2
    exit 2
}

# The certificate or the key of the PFX in PEM, on standard output (for a pipe only).
pfx_part() {
    openssl pkcs12 -in "$GLIMMET_SIGN_PFX" "$@" -passin fd:3 3< <(printf '%s' "$GLIMMET_SIGN_PASS") 2>/dev/null
}

# The signer's certificate, by its hash: verification accepts only a signature made with this certificate.
leaf=$(pfx_part -nokeys -clcerts | openssl x509 -outform DER 2>/dev/null | sha256sum | cut -d' ' -f1) || leaf=
# An empty input hashes too: that is no certificate.
[[ $leaf =~ ^[0-9a-f]{64}$ && $leaf != e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 ]] || {
    echo "sign.sh: no certificate in $GLIMMET_SIGN_PFX (or a wrong password)" >&2
    exit 1
}

sign_args=(-h sha256 -n Glimmet)
if [[ -n ${GLIMMET_SIGN_TS:-} ]]; then
    sign_args+=(-ts "$GLIMMET_SIGN_TS")
elif [[ ${GLIMMET_SIGN_UNSTAMPED:-0} == 1 ]]; then
    [[ -n ${SOURCE_DATE_EPOCH:-} ]] && sign_args+=(-time "$SOURCE_DATE_EPOCH")
else
    echo "sign.sh: a release signature needs a time stamp, or it turns invalid when the certificate expires:" \
        "set GLIMMET_SIGN_TS to an RFC 3161 time-stamp server (GLIMMET_SIGN_UNSTAMPED=1 signs a test build without)" >&2
    exit 2
fi
verify_args=(-require-leaf-hash "sha256:$leaf")
[[ -n ${GLIMMET_SIGN_CA:-} ]] && verify_args+=(-CAfile "$GLIMMET_SIGN_CA")

# Writes FILE.p7s and checks it against FILE, the trusted certificates and the signer's certificate.
sign_detached() {
    local file=$1 work=$2
    local signature=$work/signature
    if ! openssl cms -sign -binary -noattr -md sha256 -outform DER -in "$file" -out "$signature" \
        -signer <(pfx_part -nokeys -clcerts) -inkey <(pfx_part -nocerts -nodes) >"$work/log" 2>&1; then
        echo "sign.sh: signing $file failed:" >&2
        cat "$work/log" >&2
        return 1
    fi
    local trust=(-CApath /etc/ssl/certs)
    [[ -n ${GLIMMET_SIGN_CA:-} ]] && trust=(-CAfile "$GLIMMET_SIGN_CA")
    # A code-signing certificate is not an e-mail one: any purpose, as Windows' check of a CMS signature does.
    if ! openssl cms -verify -binary -inform DER -in "$signature" -content "$file" -purpose any "${trust[@]}" \
        -certsout "$work/signer.pem" -out /dev/null >"$work/log" 2>&1 ||
        [[ $(openssl x509 -in "$work/signer.pem" -outform DER 2>/dev/null | sha256sum | cut -d' ' -f1) != "$leaf" ]]; then
        echo "sign.sh: the detached signature of $file does not verify:" >&2
        cat "$work/log" >&2
        return 1
    fi
    mv -f "$signature" "$file.p7s"
    echo "sign.sh: signed and verified ${file##*/} in ${file##*/}.p7s"
}

for file in "$@"; do
    work=$(mktemp -d)
    if ((detached)); then
        sign_detached "$file" "$work" || {
            rm -rf "$work"
            exit 1
        }
        rm -rf "$work"
        continue
    fi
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
