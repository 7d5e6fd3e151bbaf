"""The program's forgiving XML reading rules, as a small Python model.

The library and the XML curve files are read by a simple, tolerant reader rather than a
conforming XML processor: double-quoted attribute values only, five entities, quotes that
hide "<" in element content, declarations and comments right after them dropped, a lone top
element hoisted into the document. The self-check parses every XML file with this model and
with a strict parser and requires both to give the same element tree, so the data never
leans on a behaviour in which the two differ.
"""

ELEMENT, TEXT, CDATA, COMMENT = 1, 2, 3, 4
BLANKS = "\n\r \u00a0\t"
SEPARATORS = "\t ="


class Node:
    def __init__(self):
        self.name = ""
        self.kind = 0
        self.text = ""
        self.attrs = []  # (lower-cased key, value) in document order
        self.children = []

    def set_attr(self, key, value):
        for i, (k, _) in enumerate(self.attrs):
            if k.lower() == key.lower():
                self.attrs[i] = (k, value)
                return
        self.attrs.append((key, value))

    def elements(self):
        return [c for c in self.children if c.kind in (ELEMENT, TEXT)]


def decode(s):
    out = []
    i = 0
    ents = {"&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&apos;": "'"}
    while i < len(s):
        if s[i] == "&":
            for ent, ch in ents.items():
                if s[i:i + len(ent)].lower() == ent:
                    out.append(ch)
                    i += len(ent)
                    break
            else:
                out.append("&")
                i += 1
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


def _trim(s):
    i, j = 0, len(s)
    while i < j and ord(s[i]) <= 32:
        i += 1
    while j > i and ord(s[j - 1]) <= 32:
        j -= 1
    return s[i:j]


def _find_lt(t, p, element_mode):
    quoted = False
    while p < len(t):
        ch = t[p]
        if element_mode and ch == '"':
            quoted = not quoted
        elif ch == "<" and not quoted:
            return p
        p += 1
    return -1


def _find_gt(t, p):
    quoted = False
    while p < len(t):
        if t[p] == '"':
            quoted = not quoted
        elif t[p] == ">" and not quoted:
            return p
        p += 1
    return len(t)


def _parse_tag(node, s):
    n = len(s)
    i = 0

    def skip_seps(i):
        while i < n and s[i] in SEPARATORS:
            i += 1
        return i

    def token(i):
        j = i
        while j < n and s[j] not in SEPARATORS:
            j += 1
        return s[i:j], j

    def eq_follows(i):
        while i < n and s[i] == " ":
            i += 1
        return i < n and s[i] == "=", i

    if not s:
        return
    i = skip_seps(0)
    tok, i = token(i)
    has_eq, _ = eq_follows(i)
    pending = None
    if has_eq:
        pending = tok
    else:
        node.name = _trim(decode(tok.lower()))
    while True:
        if pending is None:
            i = skip_seps(i)
            if i >= n:
                return
            pending, i = token(i)
            pending = pending.lower()
        key = pending.lower()
        pending = None
        has_eq, j = eq_follows(i)
        if not has_eq:
            node.set_attr(key, "")
            continue
        i = skip_seps(j + 1)
        if i < n and s[i] == '"':
            close = s.find('"', i + 1)
            if close < 0:
                return
            node.set_attr(key, decode(s[i + 1:close]))
            i = close + 1
        # any other value: nothing stored, the scan goes on from that character


def _parse_content(node, t, p):
    node.kind = ELEMENT
    while p < len(t) - 1:
        q = p
        while q < len(t) and t[q] in BLANKS:
            q += 1
        if q >= len(t) or t[q] != "<":
            node.kind = TEXT
        lt = _find_lt(t, p, node.kind == ELEMENT)
        if lt < 0 or len(t) - lt - 1 < 2:
            return len(t)
        low = t[lt:lt + 9].lower()
        special = next(((kind, opener, closer) for kind, opener, closer in
                        ((COMMENT, "<!--", "-->"), (CDATA, "<![cdata[", "]]>")) if low.startswith(opener)), None)
        if special:
            kind, opener, closer = special
            end = t.find(closer, lt + len(opener))
            c = Node()
            c.kind = kind
            node.children.append(c)
            c.text = t[lt + len(opener):] if end < 0 else t[lt + len(opener):end]
            if end < 0:
                return len(t)
            p = end + len(closer)
            continue
        if t[lt + 1] == "/":
            q = lt - 1
            quoted = False
            while q >= 0:
                if node.kind == ELEMENT and t[q] == '"':
                    quoted = not quoted
                elif t[q] == ">" and not quoted:
                    break
                q -= 1
            if lt - q - 1 >= 1:
                node.text = decode(_trim(t[q + 1:lt]))
                node.kind = ELEMENT if node.children else TEXT
            gt = t.find(">", lt)
            return len(t) if gt < 0 else gt + 1
        if t[lt + 1] in "!?":
            nxt = t.find("<", lt + 1)
            while nxt >= 0 and nxt + 1 < len(t) and t[nxt + 1] in "!?":
                nxt = t.find("<", nxt + 1)
            if nxt < 0:
                return len(t)
            p = nxt
            continue
        gt = _find_gt(t, lt + 1)
        child = Node()
        child.kind = ELEMENT
        node.children.append(child)
        if gt < len(t) and t[gt - 1] == "/":
            _parse_tag(child, t[lt + 1:gt - 1])
            p = gt + 1
        else:
            _parse_tag(child, t[lt + 1:gt])
            p = _parse_content(child, t, gt + 1)
    return p


def parse(text):
    root = Node()
    _parse_content(root, text, 0)
    if len(root.children) == 1:
        only = root.children[0]
        root.name, root.kind, root.text = only.name, only.kind, only.text
        root.attrs, root.children = only.attrs, only.children
    return root


def decode_bytes(data):
    """Text of a file as the reader decodes it: byte-order mark first, then the declaration."""
    if data.startswith(b"\xEF\xBB\xBF"):
        return data[3:].decode("utf-8")
    if data.startswith(b"\xFF\xFE"):
        return data[2:].decode("utf-16-le")
    if data.startswith(b"\xFE\xFF"):
        return data[2:].decode("utf-16-be")
    head = data[:1024].decode("latin-1").lower()
    name = ""
    x = head.find("<?xml")
    if x >= 0:
        end = head.find("?>", x)
        enc = head.find("encoding", x)
        if end >= 0 and 0 <= enc < end:
            eq = head.find("=", enc, end)
            if eq >= 0:
                rest = head[eq + 1:end].lstrip()
                if rest[:1] in ('"', "'"):
                    close = rest.find(rest[0], 1)
                    name = rest[1:close] if close > 0 else rest[1:]
        name = name or "utf-8"
        if name in ("windows-1251", "windows1251", "win-1251", "win1251", "cp1251", "1251"):
            return data.decode("cp1251")
        if name in ("utf-8", "utf8"):
            return data.decode("utf-8")
    raise ValueError("the data files use UTF-8 or windows-1251 with a declaration")
