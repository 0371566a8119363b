#!/usr/bin/env python3
"""The administrative templates against the program's list of policies (src/settings/PolicyNames.h).

Every template file is well-formed XML of the policy-definition schema; the ADMX names exactly the values the
program reads, under Software\\Policies\\Glimmet for the computer and the user, each with the type and range the
program takes; every text and presentation the ADMX refers to exists in every language's ADML, with the same ids in
all of them.
Usage: policy-templates-test.py POLICY_NAMES_H POLICIES_DIR
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

NS = "{http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions}"
KEY = "Software\\Policies\\Glimmet"
LANGUAGES = ("en-US", "ru-RU")

problems = []


def fail(text):
    problems.append(text)


def program_policies(header):
    """{name: (type, minimum, maximum)} from the kPolicyNames table."""
    text = Path(header).read_text(encoding="utf-8")
    table = re.search(r"kPolicyNames\[\]\s*=\s*\{(.*?)\n\};", text, re.S)
    if not table:
        sys.exit(f"FAIL: no kPolicyNames table in {header}")
    rows = re.findall(r'\{L"(\w+)",\s*PolicyType::(\w+),\s*(\d+)u?,\s*(\d+)u?\}', table.group(1))
    if not rows:
        sys.exit(f"FAIL: no rows in the kPolicyNames table of {header}")
    return {name: (kind, int(low), int(high)) for name, kind, low, high in rows}


def parse(path, root_name):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        fail(f"{path.name}: not well-formed: {error}")
        return None
    if root.tag != NS + root_name:
        fail(f"{path}: the root is {root.tag}, not {root_name} of the policy-definition schema")
        return None
    return root


def references(root, kind):
    found = set()
    for element in root.iter():
        for value in element.attrib.values():
            found.update(re.findall(r"\$\(" + kind + r"\.(\w+)\)", value))
    return found


def decimal_of(element, path):
    """The value of <tag><decimal value="N"/></tag>, or None."""
    node = element.find(path + "/" + NS + "decimal")
    return int(node.get("value")) if node is not None else None


def check_policy(policy, expected):
    """The policy's value names, after checking each against the program's type and range."""
    name = policy.get("name")
    if policy.get("key") != KEY:
        fail(f"policy {name}: key {policy.get('key')!r}, not {KEY!r}")
    if policy.get("class") != "Both":
        fail(f"policy {name}: class {policy.get('class')!r}, not Both (computer and user)")
    names = {}
    if policy.get("valueName"):
        names[policy.get("valueName")] = "switch"
        if (decimal_of(policy, NS + "enabledValue"), decimal_of(policy, NS + "disabledValue")) != (1, 0):
            fail(f"policy {name}: enabled and disabled are not the decimals 1 and 0")
    elements = policy.find(NS + "elements")
    for element in elements if elements is not None else []:
        tag = element.tag[len(NS):]
        value_name = element.get("valueName")
        names[value_name] = (tag, element)
    for value_name, shape in names.items():
        if value_name not in expected:
            continue
        kind, low, high = expected[value_name]
        if kind == "Switch":
            if shape != "switch":
                fail(f"{value_name}: a switch in the program, not enabled 1 / disabled 0 in the template")
        elif kind == "Text":
            if shape == "switch" or shape[0] != "text":
                fail(f"{value_name}: text in the program, not a text element in the template")
        elif kind == "Number":
            if shape == "switch":
                fail(f"{value_name}: a number from {low} to {high} in the program, a switch in the template")
            elif shape[0] == "decimal":
                bounds = (int(shape[1].get("minValue", 0)), int(shape[1].get("maxValue", 9999)))
                if bounds != (low, high):
                    fail(f"{value_name}: the template takes {bounds}, the program {low} to {high}")
            elif shape[0] == "enum":
                values = [decimal_of(item, NS + "value") for item in shape[1].findall(NS + "item")]
                if values != list(range(low, high + 1)):
                    fail(f"{value_name}: the template offers {values}, the program takes {low} to {high}")
            else:
                fail(f"{value_name}: a number in the program, a {shape[0]} element in the template")
        else:
            fail(f"{value_name}: unknown PolicyType::{kind}")
    return set(names)


def main():
    header, folder = Path(sys.argv[1]), Path(sys.argv[2])
    expected = program_policies(header)
    admx = parse(folder / "Glimmet.admx", "policyDefinitions")
    admls = {lang: parse(folder / lang / "Glimmet.adml", "policyDefinitionResources") for lang in LANGUAGES}
    if admx is None or None in admls.values():
        return

    value_names = set()
    presentation_refs = {}
    for policy in admx.iter(NS + "policy"):
        value_names |= check_policy(policy, expected)
        presentation = re.fullmatch(r"\$\(presentation\.(\w+)\)", policy.get("presentation", ""))
        elements = policy.find(NS + "elements")
        ids = {e.get("id") for e in elements} if elements is not None else set()
        if presentation:
            presentation_refs[presentation.group(1)] = ids
        elif ids:
            fail(f"policy {policy.get('name')}: elements without a presentation")
    for missing in sorted(set(expected) - value_names):
        fail(f"the program reads {missing}, which no policy of the template sets")
    for extra in sorted(value_names - set(expected)):
        fail(f"the template sets {extra}, which the program does not read")

    categories = {c.get("name") for c in admx.iter(NS + "category")}
    supported = {d.get("name") for d in admx.iter(NS + "definition")}
    for policy in admx.iter(NS + "policy"):
        for tag, known in (("parentCategory", categories), ("supportedOn", supported)):
            node = policy.find(NS + tag)
            if node is None or node.get("ref") not in known:
                fail(f"policy {policy.get('name')}: {tag} does not name one of the template's")

    strings = references(admx, "string")
    string_ids = {}
    for lang, adml in admls.items():
        table = {s.get("id"): (s.text or "") for s in adml.iter(NS + "string")}
        string_ids[lang] = set(table)
        for missing in sorted(strings - set(table)):
            fail(f"{lang}: no text {missing}")
        for empty in sorted(i for i, t in table.items() if not t.strip()):
            fail(f"{lang}: the text {empty} is empty")
        presentations = {p.get("id"): p for p in adml.iter(NS + "presentation")}
        for name, ids in presentation_refs.items():
            if name not in presentations:
                fail(f"{lang}: no presentation {name}")
                continue
            refs = {e.get("refId") for e in presentations[name] if e.get("refId")}
            if refs != ids:
                fail(f"{lang}: presentation {name} shows {sorted(refs)}, the policy has {sorted(ids)}")
        for extra in sorted(set(presentations) - set(presentation_refs)):
            fail(f"{lang}: presentation {extra} belongs to no policy")
    first, *others = LANGUAGES
    for lang in others:
        if string_ids[lang] != string_ids[first]:
            fail(f"{lang} and {first} differ in their texts: {sorted(string_ids[lang] ^ string_ids[first])}")


main()
for problem in problems:
    print("FAIL:", problem)
if not problems:
    print("the templates are well-formed and name every policy the program reads")
sys.exit(1 if problems else 0)
