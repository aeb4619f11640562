# Sourced by the scripts: Authenticode signatures (SHA-256) with osslsigncode, from these settings:
#   RELEASE_SIGN_CERT           the code-signing certificate with its chain (PEM or DER), or a
#                               PKCS#12 file (.p12 or .pfx) that holds certificate and key
#   RELEASE_SIGN_KEY            its private key (PEM, DER or PVK); not with a PKCS#12 file
#   RELEASE_SIGN_PASSWORD_FILE  a file that holds the key's password and nothing else (one line;
#                               a line end after it is allowed, a second line is not), or
#   RELEASE_SIGN_PASSWORD       the password itself (it goes to osslsigncode through a pipe,
#                               never on a command line or into a file)
#   RELEASE_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional; without one a signature
#                               stops verifying when the certificate expires)
#   RELEASE_SIGN_CAFILE         the CA certificates to verify against (default: the system's)
#   signing_configured          true when RELEASE_SIGN_CERT is set
#   sign_program IN OUT         writes OUT, a signed copy of IN
#   verify_program FILE         checks FILE's signature; prints osslsigncode's report on failure

# Debian's osslsigncode; OSSLSIGNCODE names another build of it.
OSSLSIGNCODE=${OSSLSIGNCODE:-/usr/bin/osslsigncode}

signing_configured() { [ -n "${RELEASE_SIGN_CERT:-}" ]; }

sign_program() {
  local in=$1 out=$2
  local args=(sign -h sha256 -n "numiDesk helpers" -in "$in" -out "$out")
  case $RELEASE_SIGN_CERT in
    *.p12|*.pfx|*.P12|*.PFX) args+=(-pkcs12 "$RELEASE_SIGN_CERT") ;;
    *)
      [ -n "${RELEASE_SIGN_KEY:-}" ] || { echo "sign: RELEASE_SIGN_KEY names no key for $RELEASE_SIGN_CERT" >&2; return 1; }
      args+=(-certs "$RELEASE_SIGN_CERT" -key "$RELEASE_SIGN_KEY")
      ;;
  esac
  if [ -n "${RELEASE_SIGN_PASSWORD_FILE:-}" ]; then
    args+=(-readpass "$RELEASE_SIGN_PASSWORD_FILE")
  elif [ -n "${RELEASE_SIGN_PASSWORD:-}" ]; then
    # Read from descriptor 3, which the here-string below feeds: nothing is left behind, even when
    # the run is interrupted.
    args+=(-readpass /dev/fd/3)
  fi
  [ -n "${RELEASE_SIGN_TIMESTAMP_URL:-}" ] && args+=(-ts "$RELEASE_SIGN_TIMESTAMP_URL")
  local status=0 report
  report=$("$OSSLSIGNCODE" "${args[@]}" 2>&1 3<<<"${RELEASE_SIGN_PASSWORD:-}") || status=$?
  if [ $status -ne 0 ]; then
    echo "sign: signing $in failed:" >&2
    echo "$report" >&2
    return 1
  fi
}

verify_program() {
  local file=$1 report
  local args=(verify -in "$file")
  [ -n "${RELEASE_SIGN_CAFILE:-}" ] && args+=(-CAfile "$RELEASE_SIGN_CAFILE")
  if ! report=$("$OSSLSIGNCODE" "${args[@]}" 2>&1) || ! grep -q '^Signature verification: ok' <<<"$report"; then
    echo "sign: the signature of $file does not verify:" >&2
    echo "$report" >&2
    return 1
  fi
}
