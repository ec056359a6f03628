#!/usr/bin/env python3
"""The package's language components, read from its tables (msiinfo):

  1. the build's package holds the components released packages carry, with the same GUIDs,
     folders and files: an upgrade and a removal find what an older package installed by them;
  2. the language list with two more languages (one with a tutorial of its own, one without)
     gives a package that keeps those components as they are and adds one component each, under
     lang\\<language>\\, with a GUID that is derived from the language's name and the same in
     every build.

    package_layout_test.py --source DIR --bin DIR --msi FILE --registration FILE.wxs
                           --registry-sql FILE.sql --cmake FILE --languages A,B --tutorial-languages A,B

Each step prints what it checked; the first failure ends the run with exit code 1.
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import uuid

# What released packages install; these rows never change.
RELEASED = {
    # component: (GUID, folder below the install folder, {file id: file name}, key path)
    "AddinDll": ("{7437C03D-7833-4827-8823-11DCBB9CE618}", "",
                 {"VerranoPublisherAddin.dll": "VerranoPublisherAddin.dll"}, "VerranoPublisherAddin.dll"),
    "EnglishLanguage": ("{35810F91-5C6D-467D-8D25-9232B5A3D532}", "lang/english",
                        {"English.VRPRes.dll": "VRPRes.dll", "English.Tutorial.pdf": "Verrano_Publisher_Tutorial.pdf",
                         "English.VRPublisher.chm": "VRPublisher.chm"}, "English.VRPRes.dll"),
    "GermanLanguage": ("{F56D9A6C-3BEC-4A24-8C31-4D509F84E1B0}", "lang/german",
                       {"German.VRPRes.dll": "VRPRes.dll", "German.Tutorial.pdf": "Verrano_Publisher_Tutorial.pdf"},
                       "German.VRPRes.dll"),
}
# The namespace of the name-based GUIDs of languages added after the first release.
LANGUAGE_NAMESPACE = uuid.UUID("3635021A-4E05-47D5-9749-EC64966919E0")
TUTORIAL = "Verrano_Publisher_Tutorial.pdf"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)
    print(f"  ok: {message}")


def table(msi, name):
    """A table's rows as lists of columns, without msiinfo's three header lines."""
    text = subprocess.run(["msiinfo", "export", str(msi), name], check=True, stdout=subprocess.PIPE,
                          text=True).stdout
    return [line.split("\t") for line in text.splitlines()[3:] if line]


def long_name(default_dir):
    """The long part of a Directory or File name ("SHORT~1|long name" or just "name")."""
    return default_dir.split("|")[-1]


def components(msi):
    """{component: (GUID, folder below the install folder, {file id: file name}, key path)}."""
    parents = {row[0]: (row[1], long_name(row[2])) for row in table(msi, "Directory")}

    def below_install_folder(directory):
        parts = []
        while directory and directory != "INSTALLFOLDER":
            directory, name = parents[directory]
            parts.insert(0, name)
        if directory != "INSTALLFOLDER":
            raise Failure("a component lies outside the install folder")
        return "/".join(parts)

    files = {}
    for row in table(msi, "File"):
        files.setdefault(row[1], {})[row[0]] = long_name(row[2])
    out = {}
    for name, guid, directory, _attributes, _condition, key_path in table(msi, "Component"):
        if name == "Registration":
            continue  # the registry entries, another test's subject
        out[name] = (guid, below_install_folder(directory), files.get(name, {}), key_path)
    return out


def stem(language):
    """A language's identifier stem in the package's tables: english -> English, pt-BR -> Pt_BR."""
    return language[0].upper() + language[1:].replace("-", "_")


def featured(msi):
    return {row[1] for row in table(msi, "FeatureComponents") if row[0] == "Complete"}


def check_released(found, what):
    for name, expected in RELEASED.items():
        check(found.get(name) == expected, f"{what}: {name} as released"
              + ("" if found.get(name) == expected else f"\n    found {found.get(name)}\n    expected {expected}"))


def main():
    parser = argparse.ArgumentParser()
    for option in ("--source", "--bin", "--msi", "--registration", "--registry-sql", "--cmake", "--languages",
                   "--tutorial-languages"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    source, bin_dir = pathlib.Path(args.source), pathlib.Path(args.bin)
    languages = args.languages.split(",")
    tutorial_languages = args.tutorial_languages.split(",")

    scratch = pathlib.Path(tempfile.mkdtemp(prefix="vrp-package-layout-"))
    try:
        print("== the build's package")
        check_released(components(args.msi), "the package")

        print("== the language list with two more languages")
        # language: has a tutorial of its own; names no list will ever ship
        added = {"x-plain": False, "x-tutorial": True}
        longer = languages + list(added)
        longer_tutorials = tutorial_languages + [language for language, own in added.items() if own]

        def write_layout(folder):
            folder.mkdir()
            subprocess.run([args.cmake, f"-DVRP_LANGUAGES={';'.join(longer)}",
                            f"-DVRP_TUTORIAL_LANGUAGES={';'.join(longer_tutorials)}",
                            f"-DVRP_PACKAGE_WXS={folder / 'Languages.wxs'}",
                            f"-DVRP_PACKAGE_SHIPPED={folder / 'Shipped.txt'}",
                            "-P", str(source / "installer" / "PackageLayout.cmake")], check=True)
            return folder

        layout = write_layout(scratch / "layout")
        again = write_layout(scratch / "again")
        check((layout / "Languages.wxs").read_bytes() == (again / "Languages.wxs").read_bytes(),
              "written twice, the package's language folders are the same")

        # The build's files, and the new languages' files as copies of the English ones.
        stage = scratch / "bin"
        shipped = [line for line in (layout / "Shipped.txt").read_text().splitlines() if line]
        for file in shipped:
            language = re.match(r"lang/([^/]+)/", file)
            origin = bin_dir / (f"lang/english/{pathlib.Path(file).name}"
                                if language and language.group(1) in added else file)
            (stage / file).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(origin, stage / file)
        msi = scratch / "longer.msi"
        subprocess.run([str(source / "installer" / "build-msi"), "--bin", str(stage), "--registration",
                        args.registration, "--registry-sql", args.registry_sql, "--languages",
                        str(layout / "Languages.wxs"), "--shipped", str(layout / "Shipped.txt"),
                        "--version", "1.0.0.1", "--out", str(msi)], check=True, stdout=subprocess.DEVNULL)

        found = components(msi)
        check_released(found, "the longer list's package")
        for language, own_tutorial in added.items():
            expected_files = {f"{stem(language)}.VRPRes.dll": "VRPRes.dll"}
            if own_tutorial:
                expected_files[f"{stem(language)}.Tutorial.pdf"] = TUTORIAL
            guid = "{" + str(uuid.uuid5(LANGUAGE_NAMESPACE, f"lang/{language}")).upper() + "}"
            expected = (guid, f"lang/{language}", expected_files, f"{stem(language)}.VRPRes.dll")
            component = f"{stem(language)}Language"
            check(found.get(component) == expected, f"{language}: one component {component}, {guid}, "
                  f"{'with' if own_tutorial else 'without'} a tutorial of its own"
                  + ("" if found.get(component) == expected else f"\n    found {found.get(component)}"))
        check(set(found) == {"AddinDll"} | {f"{stem(language)}Language" for language in longer},
              "one component for the add-in and one for each language, no other")
        check(featured(msi) >= set(found), "the product's feature installs every component")
        guids = [values[0] for values in found.values()]
        check(len(set(guids)) == len(guids), "every component has a GUID of its own")
        print("package layout: released components kept; a new language is one more component")
        return 0
    except (Failure, subprocess.CalledProcessError, OSError) as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
