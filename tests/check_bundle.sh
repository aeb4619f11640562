#!/usr/bin/env bash
# A release bundle is an integrator's and says what it is. Packs the bundles with scripts/release from
# the programs built in dist/win32 and dist/win64 (whatever commit they name), three times, unpacks
# every zip and checks that it holds the integrators' README (not the developers'), the integration
# guide under the name the kits give it, both kits, the programs and the WiX kit's DLL (each signed
# where the bundle is), its sums, and a BUILD.txt that names its signer:
#   - unsigned: "This is a demo build, not for release", and no signer;
#   - signed with a throwaway self-signed certificate, made as scripts/demo makes its own: a demo
#     build too, and that certificate named;
#   - signed with a certificate that a CA issued, as a release is: its subject, issuer and SHA-256
#     fingerprint named, and no word of a demo build.
# The zips' own sums lie beside them and hold.
#   check_bundle.sh PROJECT_DIR
set -euo pipefail
project=$1
cd "$project"
. scripts/lib/sign.sh
. tests/signers.sh

work=$(umask 077 && mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "check_bundle: $*" >&2; failed=1; }

# The bundles are packed from the programs as built, under the commit and time they were built with.
stamp_value() { sed -n "s/^$2 //p" "dist/$1/build-stamp.txt"; }
for arch in win32 win64; do
  [ -f "dist/$arch/build-stamp.txt" ] || { echo "check_bundle: build dist/$arch first" >&2; exit 1; }
done
export SOURCE_COMMIT SOURCE_DATE_EPOCH
SOURCE_COMMIT=$(stamp_value win32 commit)
SOURCE_DATE_EPOCH=$(stamp_value win32 epoch)
version=$(sed -n 's/^project(NumiDeskHelpers VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

mkdir "$work/demo" "$work/issued"
make_demo_signer "$work/demo"
make_ca "$work/issued" ca "numiDesk helpers bundle check CA"
make_issued_signer "$work/issued" ca "Tessavon release signing (bundle check)"

fingerprint_of() { /usr/bin/openssl x509 -noout -fingerprint -sha256 -in "$1" | sed 's/^.*=//'; }

# check_bundles CASE SIGNER ISSUER FINGERPRINT DEMO: packs with the signing settings in the
# environment and checks both bundles.
check_bundles() {
  local case=$1 signer=$2 issuer=$3 fingerprint=$4 demo=$5 out="$work/out-$1" arch name dir build
  if ! scripts/release --out "$out" --allow-modified >"$work/release-$case.log" 2>&1; then
    cat "$work/release-$case.log" >&2
    fail "$case: scripts/release failed"
    return
  fi
  (cd "$out" && sha256sum --quiet -c "numidesk-helpers-$version-SHA256SUMS") ||
    fail "$case: the zips' sums beside them do not hold"
  for arch in win32 win64; do
    name="numidesk-helpers-$version-$arch"
    grep -q " $name.zip\$" "$out/numidesk-helpers-$version-SHA256SUMS" ||
      fail "$case: numidesk-helpers-$version-SHA256SUMS has no line for $name.zip"
    mkdir -p "$work/unpacked-$case"
    unzip -q "$out/$name.zip" -d "$work/unpacked-$case"
    dir="$work/unpacked-$case/$name"
    for file in README.md integration.md IT.md NumiDeskHelpers.nsh NumiDeskHelpers.wxi BUILD.txt SHA256SUMS \
                Uninstaller.exe Setcopy.exe Quitter.exe NumiDeskHelpersMsi.dll; do
      [ -f "$dir/$file" ] || fail "$case, $arch: the bundle has no $file"
    done
    # The programs and the DLL are the build's, unsigned; signed, each carries its signature, which
    # verifies against the CA given.
    for file in Uninstaller.exe Setcopy.exe Quitter.exe NumiDeskHelpersMsi.dll; do
      [ -f "$dir/$file" ] || continue
      if [ -z "$issuer" ]; then
        cmp -s "$dir/$file" "dist/$arch/$file" || fail "$case, $arch: its $file is not dist/$arch/$file"
      else
        verify_program "$dir/$file" >/dev/null 2>&1 || fail "$case, $arch: its $file is not signed, or its signature does not verify"
        ! cmp -s "$dir/$file" "dist/$arch/$file" || fail "$case, $arch: its $file is the unsigned build"
      fi
    done
    (cd "$dir" && sha256sum --quiet -c SHA256SUMS) || fail "$case, $arch: its SHA256SUMS do not hold"
    cmp -s "$dir/README.md" integration/README.md ||
      fail "$case, $arch: its README.md is not the integrators' README (integration/README.md)"
    cmp -s "$dir/integration.md" docs/integration.md ||
      fail "$case, $arch: its integration.md is not the integration guide (docs/integration.md)"
    cmp -s "$dir/IT.md" docs/it.md || fail "$case, $arch: its IT.md is not the page for IT departments (docs/it.md)"
    # What the bundle's files point to is in the bundle, by the name it has there.
    for file in README.md NumiDeskHelpers.nsh NumiDeskHelpers.wxi; do
      grep -q 'integration\.md' "$dir/$file" || fail "$case, $arch: $file does not name integration.md"
      ! grep -q 'docs/integration\.md' "$dir/$file" ||
        fail "$case, $arch: $file points to docs/integration.md, which the bundle does not hold"
    done
    build="$dir/BUILD.txt"
    if [ "$demo" = yes ]; then
      head -n 1 "$build" | grep -q '^This is a demo build, not for release' ||
        fail "$case, $arch: BUILD.txt does not begin with \"This is a demo build, not for release\""
    else
      ! grep -qi 'demo build' "$build" || fail "$case, $arch: BUILD.txt calls a CA-issued signer's bundle a demo build"
    fi
    grep -qxF "Signer:       $signer" "$build" || fail "$case, $arch: BUILD.txt does not name the signer $signer"
    if [ -n "$issuer" ]; then
      grep -qxF "Issuer:       $issuer" "$build" || fail "$case, $arch: BUILD.txt does not name the issuer $issuer"
      grep -qF "Fingerprint:  SHA-256 $fingerprint " "$build" ||
        fail "$case, $arch: BUILD.txt does not give the certificate's fingerprint $fingerprint"
    else
      ! grep -q '^Issuer:\|^Fingerprint:' "$build" || fail "$case, $arch: BUILD.txt names an issuer of unsigned programs"
    fi
    case $arch in
      win32) grep -q 'the build that installers ship' "$build" || fail "$case, win32: BUILD.txt does not say it is the one to ship" ;;
      win64) grep -q 'Do not ship it' "$build" || fail "$case, win64: BUILD.txt does not say it is not to be shipped" ;;
    esac
  done
  [ $failed -ne 0 ] || echo "check_bundle: $case: both bundles hold the guide, the integrators' README and the kits; BUILD.txt names the signer"
}

unset RELEASE_SIGN_CERT RELEASE_SIGN_KEY RELEASE_SIGN_PASSWORD_FILE RELEASE_SIGN_PASSWORD RELEASE_SIGN_CAFILE
check_bundles unsigned "none, the programs are not signed" "" "" yes

RELEASE_SIGN_CERT="$work/demo/cert.pem" RELEASE_SIGN_KEY="$work/demo/key.pem" \
RELEASE_SIGN_PASSWORD_FILE="$work/demo/password" RELEASE_SIGN_CAFILE="$work/demo/cert.pem" \
  check_bundles demo "CN=numiDesk helpers demo signer (throwaway)" "CN=numiDesk helpers demo signer (throwaway)" \
                "$(fingerprint_of "$work/demo/cert.pem")" yes

RELEASE_SIGN_CERT="$work/issued/signer.pem" RELEASE_SIGN_KEY="$work/issued/key.pem" \
RELEASE_SIGN_PASSWORD_FILE="$work/issued/password" RELEASE_SIGN_CAFILE="$work/issued/ca.pem" \
  check_bundles issued "CN=Tessavon release signing (bundle check)" "CN=numiDesk helpers bundle check CA" \
                "$(fingerprint_of "$work/issued/signer.pem")" no

exit $failed
