#!/usr/bin/env python3
"""The installer package as an administrator meets it, in scratch copies of the build's Wine
prefix (msiexec and regsvr32 change a prefix's machine registry, which no other test may see):

  1. regsvr32 of the DLL at its installed path, in one prefix: what registration writes;
  2. msiexec /i /qn in another: the files land below Program Files\\Verrano Publisher\\ and the
     registry gains exactly what regsvr32 wrote;
  3. the sandbox host, discovering add-ins the way the CAD host does, finds and connects it;
  4. the same package again changes nothing;
  5. a package of a higher version replaces it in place (one installed product), and a file the
     user put into the install folder survives;
  6. msiexec /x removes every file, language folder and registry entry of ours, and the host's
     content beside ours stays.

After the install and after the upgrade, the Add/Remove Programs entry shows the publisher, the
install folder, the help file as help link and the logo as the product's icon.

    installer_test.py --source DIR --bin DIR --prefix DIR --msi FILE --shipped FILE.txt --scenario FILE.ini
                      --languages A,B

FILE.txt lists the shipped files, one a line, relative to the bin folder, as the package build
writes it from the language list; --languages is that list, every folder the package ships below
lang\\.

Each step prints what it checked; the first failure ends the run with exit code 1.
"""
import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

INSTALL_DIR = "Program Files/Verrano Publisher"
PRODUCT_NAME = "Verrano Publisher"
# Another add-in of the host, which nothing of ours may take away.
FOREIGN_ADDIN = r"Software\SolidWorks\SolidWorks 2025\AddIns\{9C2F0E58-0000-4000-8000-0000000000AA}"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)
    print(f"  ok: {message}")


class Prefix:
    """A scratch copy of the build's prefix, with its own wineserver."""

    def __init__(self, args, scratch, name):
        self.args = args
        self.path = pathlib.Path(scratch) / name
        copy_prefix(pathlib.Path(args.prefix), self.path)
        self.runner = pathlib.Path(args.source) / "scripts" / "wine-run"
        # A demo or a test may have registered the build's DLL in the build's prefix: start from
        # nothing of ours.
        self.run("regsvr32", "/u", "/s", windows_path(pathlib.Path(args.bin) / "VerranoPublisherAddin.dll"),
                 check_exit=False)

    def run(self, *command, check_exit=True):
        result = subprocess.run([str(self.runner), str(self.path), *command], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, errors="replace", timeout=300)
        if check_exit and result.returncode != 0:
            raise Failure(f"{' '.join(command)} exited {result.returncode}:\n{result.stdout}")
        return result

    def stop(self):
        """Ends the prefix's wineserver, which writes the registry files out."""
        env = dict(os.environ, WINEPREFIX=str(self.path))
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def registry(self):
        self.stop()
        return read_registry(self.path / "system.reg")

    def drive_c(self, relative=""):
        return self.path / "drive_c" / relative


def copy_prefix(source, target):
    """Copies a prefix that other tests are using: their scratch folders below the users' Temp
    folders come and go while it is copied, and none of them belongs in the copy."""
    def volatile(folder, names):
        return names if pathlib.Path(folder).name == "Temp" and pathlib.Path(folder).parent.parent.name == "users" else []
    try:
        shutil.copytree(source, target, symlinks=True, ignore=volatile)
    except shutil.Error as errors:
        # A file that vanished between listing and copying was another test's; anything else is not.
        real = [error for error in errors.args[0] if os.path.lexists(error[0])]
        if real:
            raise


def windows_path(path):
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "0": "\0"}.get(m.group(1), m.group(1)), text)


def read_registry(path):
    """Wine's machine registry file as {key (lower case): {value name (lower case): data}}."""
    keys = {}
    current = None
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("["):
            name = line[1:line.index("]")].replace("\\\\", "\\")
            current = keys.setdefault(name.lower(), {})
            continue
        if current is None or not line or line.startswith("#") or line.startswith(";"):
            continue
        match = re.match(r'^(@|"(?:[^"\\]|\\.)*")=(.*)$', line)
        if match:
            name = "" if match.group(1) == "@" else unescape(match.group(1)[1:-1])
            current[name.lower()] = match.group(2)
    return keys


def ours(keys, clsids, libid, iids):
    """The part of the registry that our registration owns or lists."""
    prefixes = [r"software\solidworks"] + [rf"software\classes\clsid\{c}" for c in clsids] + [
        r"software\classes\appid\{", r"software\classes\appid\verranopublisher",
        r"software\classes\verranopublisher", rf"software\classes\typelib\{libid}"] + [
        rf"software\classes\interface\{i}" for i in iids]
    return {key: values for key, values in keys.items() if any(key.startswith(p) for p in prefixes)}


def our_ids(registered):
    """Class, type library and interface identifiers from what regsvr32 wrote."""
    clsids = {m.group(1) for k in registered for m in [re.match(r"software\\classes\\clsid\\(\{[^}]+\})$", k)] if m}
    libids = {m.group(1) for k in registered for m in [re.match(r"software\\classes\\typelib\\(\{[^}]+\})\\", k)] if m}
    iids = {m.group(1) for k in registered for m in [re.match(r"software\\classes\\interface\\(\{[^}]+\})$", k)] if m}
    return clsids, libids, iids


def folder_form(keys):
    """The type library's HELPDIR with no trailing backslash: Windows Installer names its folders
    with one, regsvr32 without, and both mean the same folder."""
    return {key: ({name: re.sub(r'\\\\"$', '"', data) for name, data in values.items()}
                  if key.endswith("\\helpdir") else values) for key, values in keys.items()}


def added(before, after):
    """Keys and values present after and not before, with their data."""
    out = {}
    for key, values in after.items():
        new = {name: data for name, data in values.items() if before.get(key, {}).get(name) != data}
        if new or key not in before:
            out[key] = new
    return out


def installed_products(keys):
    uninstall = r"software\microsoft\windows\currentversion\uninstall"
    return [key for key, values in keys.items()
            if key.startswith(uninstall + "\\") and values.get("displayname") == f'"{PRODUCT_NAME}"']


def text(data):
    """A REG_SZ value's data as read_registry keeps it ("..." with escapes), as plain text."""
    return unescape(data[1:-1]) if data and data.startswith('"') and data.endswith('"') else None


def check_add_remove_programs(keys, prefix, source, when):
    """What an administrator sees of the product in Add/Remove Programs: publisher, install
    folder, help link, and the logo as the product's icon (Windows Installer keeps the icon in
    its own folder and names it in the product's advertised entry)."""
    entry = keys[installed_products(keys)[0]]
    check(text(entry.get("publisher")) == "Verrano", f"{when}: the publisher is Verrano")
    check(text(entry.get("installlocation")) == "C:\\" + INSTALL_DIR.replace("/", "\\") + "\\",
          f"{when}: the install location is the install folder ({text(entry.get('installlocation'))})")
    help_link = text(entry.get("helplink")) or ""
    expected_help = "C:\\" + INSTALL_DIR.replace("/", "\\") + "\\lang\\english\\VRPublisher.chm"
    check(help_link == expected_help, f"{when}: the help link is the installed help file ({help_link})")
    advertised = [values for key, values in keys.items()
                  if key.startswith("software\\classes\\installer\\products\\")
                  and text(values.get("productname")) == PRODUCT_NAME]
    check(len(advertised) == 1, f"{when}: one advertised product entry")
    icon = text(advertised[0].get("producticon")) or ""
    check(icon.lower().startswith("c:\\"), f"{when}: the product has an icon ({icon})")
    icon_file = prefix.drive_c(icon[3:].replace("\\", "/"))
    logo = pathlib.Path(source) / "lang" / "common" / "VerranoLogo.ico"
    check(icon_file.is_file() and icon_file.read_bytes() == logo.read_bytes(), f"{when}: the product's icon is the logo")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--source", "--bin", "--prefix", "--msi", "--shipped", "--scenario", "--languages"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    shipped = [line for line in pathlib.Path(args.shipped).read_text().splitlines() if line]
    language_folders = [f"lang/{language}" for language in args.languages.split(",")]

    # The build's prefix is created and set up once, by the runner.
    subprocess.run([str(pathlib.Path(args.source) / "scripts" / "wine-run"), args.prefix, "cmd", "/c", "exit"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    scratch = tempfile.mkdtemp(prefix="vrp-installer-")
    prefixes = []
    try:
        print("== regsvr32 at the installed path, in a prefix of its own")
        reference = Prefix(args, scratch, "regsvr32")
        prefixes.append(reference)
        base = reference.registry()
        target = reference.drive_c(INSTALL_DIR)
        for file in shipped:
            (target / file).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(pathlib.Path(args.bin) / file, target / file)
        reference.run("regsvr32", "/s", r"C:\Program Files\Verrano Publisher\VerranoPublisherAddin.dll")
        registered = added(base, reference.registry())
        clsids, libids, iids = our_ids(registered)
        check(len(clsids) == 6 and len(libids) == 1 and iids, "regsvr32 wrote six classes, the type library and its interfaces")
        libid = next(iter(libids))
        expected = folder_form(ours(registered, clsids, libid, iids))

        print("== msiexec /i /qn, in another prefix")
        prefix = Prefix(args, scratch, "msiexec")
        prefixes.append(prefix)
        prefix.run("reg", "add", "HKLM\\" + FOREIGN_ADDIN, "/v", "Title", "/d", "Another add-in", "/f")
        before = prefix.registry()
        msi = windows_path(args.msi)
        prefix.run("msiexec", "/i", msi, "/qn")
        for file in shipped:
            check((prefix.drive_c(INSTALL_DIR) / file).is_file(), f"installed {file}")
        # Every language of the list, each with its library: the host's language finds its folder.
        for folder in language_folders:
            check((prefix.drive_c(INSTALL_DIR) / folder / "VRPRes.dll").is_file(), f"installed the language {folder}")
        installed_folders = sorted(path.relative_to(prefix.drive_c(INSTALL_DIR)).as_posix()
                                   for path in prefix.drive_c(INSTALL_DIR).glob("lang/*"))
        check(installed_folders == sorted(language_folders), "no language folder beyond the list"
              + ("" if installed_folders == sorted(language_folders) else f": {installed_folders}"))
        after_install = prefix.registry()
        installed = folder_form(ours(added(before, after_install), clsids, libid, iids))
        missing = {k: v for k, v in expected.items() if installed.get(k) != v}
        extra = {k: v for k, v in installed.items() if expected.get(k) != v}
        check(not missing and not extra,
              f"the package wrote exactly what regsvr32 writes ({len(expected)} keys)"
              + (f"\n    missing: {missing}\n    extra: {extra}" if missing or extra else ""))
        check(len(installed_products(after_install)) == 1, "one installed product")
        check_add_remove_programs(after_install, prefix, args.source, "installed")

        print("== the sandbox host finds the installed add-in and publishes the demo's part")
        output = prefix.run(windows_path(pathlib.Path(args.bin) / "VerranoHost.exe"), args.scenario).stdout
        for line in (r"InprocServer32 C:\Program Files\Verrano Publisher\VerranoPublisherAddin.dll",
                     "ConnectToHost: 0x00000000, connected yes", "CAM stand-in: TXCamSim.exe as a local server",
                     "package written: ", "entry references/1/SetupNotes.txt", "the viewer ran: ",
                     "every host object is back to the host's own references",
                     "every CAM object is released", "DllCanUnloadNow: S_OK"):
            check(line in output, f"sandbox host: {line}" + ("" if line in output else f"\n{output}"))

        print("== the same package again")
        prefix.run("msiexec", "/i", msi, "/qn", check_exit=False)
        again = prefix.registry()
        check(ours(again, clsids, libid, iids) == ours(after_install, clsids, libid, iids),
              "a second install of the same version changes none of our entries")
        check(len(installed_products(again)) == 1, "still one installed product")

        # Windows Installer compares only the first three fields of a product version: 1.0.0.2
        # would count as the same version as 1.0.0.1 and install beside it.
        print("== a package of a higher version")
        newer = pathlib.Path(scratch) / "VerranoPublisher-1.0.1.0.msi"
        build = pathlib.Path(args.msi).parent.parent / "installer"
        subprocess.run([str(pathlib.Path(args.source) / "installer" / "build-msi"), "--bin", args.bin,
                        "--registration", str(build / "Registration.wxs"), "--registry-sql",
                        str(build / "Registration.sql"), "--languages", str(build / "Languages.wxs"),
                        "--shipped", args.shipped, "--version", "1.0.1.0", "--out", str(newer)],
                       check=True, stdout=subprocess.DEVNULL)
        user_file = prefix.drive_c(INSTALL_DIR) / "my-notes.txt"
        user_file.write_text("kept across upgrades\n")
        prefix.run("msiexec", "/i", windows_path(newer), "/qn")
        upgraded = prefix.registry()
        products = installed_products(upgraded)
        check(len(products) == 1, "the upgrade leaves one installed product")
        check(upgraded[products[0]].get("displayversion") == '"1.0.1.0"', "and it is version 1.0.1.0")
        check_add_remove_programs(upgraded, prefix, args.source, "upgraded")
        check(user_file.is_file(), "a file the user added to the install folder survives the upgrade")
        for file in shipped:
            check((prefix.drive_c(INSTALL_DIR) / file).is_file(), f"still installed: {file}")
        check(ours(upgraded, clsids, libid, iids) == ours(after_install, clsids, libid, iids),
              "the upgrade keeps the registration")

        print("== msiexec /x")
        prefix.run("msiexec", "/x", windows_path(newer), "/qn")
        removed = prefix.registry()
        for file in shipped:
            check(not (prefix.drive_c(INSTALL_DIR) / file).exists(), f"removed {file}")
        for folder in language_folders:
            check(not (prefix.drive_c(INSTALL_DIR) / folder).exists(), f"removed the folder {folder}")
        check(not (prefix.drive_c(INSTALL_DIR) / "lang").exists(), "removed the folder lang")
        leftovers = ours(added(before, removed), clsids, libid, iids)
        check(not leftovers, "no key or value of ours is left" + (f": {leftovers}" if leftovers else ""))
        check(removed.get(FOREIGN_ADDIN.lower(), {}).get("title") == '"Another add-in"',
              "the host's other add-in entry and its AddIns key stay")
        check(not installed_products(removed), "no installed product")
        print("installer: installed, registered as regsvr32 does, found, reinstalled, upgraded, removed")
        return 0
    except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        for prefix in prefixes:
            prefix.stop()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
