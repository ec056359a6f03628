#!/usr/bin/env python3
"""What a package run says and leaves, run by run, with a throwaway certificate made here. Each
run starts with an earlier package in place (the unsigned one of the first run), as in a build
tree that packaged before:

  - a signed run names every DLL by its folder and the package by the name it ships with, and,
    without a time-stamp service, says that the signatures expire with the certificate;
  - a run that fails (a wrong password, a time-stamp service that does not answer) exits 1 and
    leaves no package behind: neither the earlier one nor a half-written one.

    package_runs_test.py --source DIR --bin DIR --registration FILE.wxs --registry-sql FILE.sql
                         --languages FILE.wxs --shipped FILE.txt

Each run prints what it checked; the first failure ends the test with exit code 1.
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile

PACKAGE = "VerranoPublisher.msi"


class Failure(Exception):
    pass


def check(condition, message, output=""):
    if not condition:
        raise Failure(f"{message}\n--- the run's output:\n{output}")
    print(f"  ok: {message}")


def make_certificate(work):
    key, cert, p12 = work / "key.pem", work / "cert.pem", work / "signing.p12"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=Verrano Publisher test signing", "-addext", "extendedKeyUsage=codeSigning",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    (work / "password").write_text(os.urandom(18).hex() + "\n")
    (work / "wrong-password").write_text("not the password\n")
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", p12,
                    "-passout", f"file:{work / 'password'}"], check=True, capture_output=True)
    end = subprocess.run(["openssl", "x509", "-in", cert, "-noout", "-enddate", "-dateopt", "iso_8601"], check=True,
                         capture_output=True, text=True).stdout.strip().removeprefix("notAfter=")
    return p12, end


def main():
    parser = argparse.ArgumentParser()
    for name in ("source", "bin", "registration", "registry-sql", "languages", "shipped"):
        parser.add_argument(f"--{name}", required=True)
    args = parser.parse_args()
    source = pathlib.Path(args.source)
    dlls = [line for line in pathlib.Path(args.shipped).read_text().splitlines() if line.endswith(".dll")]

    with tempfile.TemporaryDirectory(prefix="vrp-package-runs-") as scratch:
        work = pathlib.Path(scratch)
        p12, expiry = make_certificate(work)
        dist = work / "dist"
        msi = dist / PACKAGE
        expiring = "sign: warning: no time stamp (VRP_SIGN_TIMESTAMP_URL is not set): "

        def package(environment):
            env = {k: v for k, v in os.environ.items() if not k.startswith("VRP_SIGN_")}
            env.update(environment)
            run = subprocess.run([source / "installer" / "build-msi", "--bin", args.bin, "--registration",
                                  args.registration, "--registry-sql", args.registry_sql, "--languages", args.languages,
                                  "--shipped", args.shipped, "--version", "1.0.0.1", "--out", msi],
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            return run.returncode, run.stdout.splitlines()

        certificate = {"VRP_SIGN_PKCS12": str(p12), "VRP_SIGN_PASSWORD_FILE": str(work / "password")}
        runs = [
            # (what, environment, exit code, lines the output holds, texts it must not hold)
            ("no certificate", {}, 0,
             [f"sign: no certificate configured (VRP_SIGN_PKCS12); {len(dlls)} file(s) left unsigned",
              "sign: no certificate configured (VRP_SIGN_PKCS12); 1 file(s) left unsigned"],
             ["sign: signed", "time stamp"]),
            ("signed, no time-stamp service", certificate, 0,
             [f"sign: signed {dll}" for dll in dlls] + [
                 f"{expiring}the {len(dlls)} signatures above expire with the certificate, on {expiry}",
                 f"sign: signed {PACKAGE}",
                 f"{expiring}the signature above expires with the certificate, on {expiry}"],
             ["package.msi", "sign: signed VRPRes.dll"]),
            ("wrong password", {**certificate, "VRP_SIGN_PASSWORD_FILE": str(work / "wrong-password")}, 1,
             ["sign: signing VerranoPublisherAddin.dll failed"], ["sign: signed"]),
            # Port 9 (discard) on this machine: refused at once, nothing leaves it.
            ("time-stamp service that does not answer", {**certificate, "VRP_SIGN_TIMESTAMP_URL": "http://127.0.0.1:9/"},
             1, ["sign: signing VerranoPublisherAddin.dll failed"], ["sign: signed", "sign: warning"]),
        ]
        failures = 0
        for what, environment, want_exit, wanted, unwanted in runs:
            print(f"== {what}")
            earlier = msi.exists()
            try:
                code, lines = package(environment)
                output = "\n".join(lines)
                check(code == want_exit, f"exit code {code}", output)
                for line in wanted:
                    check(line in lines, f"says \"{line}\"", output)
                for text in unwanted:
                    check(text not in output, f"does not say \"{text}\"", output)
                if want_exit == 0:
                    check(msi.is_file(), f"leaves dist/{PACKAGE}", output)
                else:
                    check(earlier, "an earlier package was in place before the run")
                    check(list(dist.iterdir()) == [], "leaves nothing in dist/: no package, no half-written one",
                          "\n".join(str(p) for p in dist.iterdir()))
            except Failure as failure:
                print(f"FAILED: {failure}")
                failures += 1
            # The next run starts from a package left in place.
            if not msi.exists():
                code, lines = package({})
                if code != 0:
                    print("FAILED: the unsigned package to start the next run from:\n" + "\n".join(lines))
                    return 1
    print("package runs: unsigned, signed with the expiry said, failures leave no package"
          if failures == 0 else f"package runs: {failures} run(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
