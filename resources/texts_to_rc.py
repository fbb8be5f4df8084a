#!/usr/bin/env python3
"""Turns resources/texts.tsv (UTF-8, "id<TAB>name<TAB>text" per line) into a string-table resource script.

The resource compiler reads its input as 8-bit text, so every character outside printable ASCII is
written as a \\xHHHH escape of its UTF-16 code units; that keeps the texts exact whatever the
compiler's code page.
"""
import sys


def escape(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch == '"':
            out.append('""')
        elif ch == '\\':
            out.append('\\\\')
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        else:
            units = [code] if code < 0x10000 else [0xD800 + ((code - 0x10000) >> 10),
                                                   0xDC00 + ((code - 0x10000) & 0x3FF)]
            out.extend('\\x%04x' % u for u in units)
    return ''.join(out)


def main(source, target):
    lines = []
    with open(source, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line:
                continue
            ident, sep, rest = line.partition('\t')
            name, sep2, text = rest.partition('\t')
            if not sep or not sep2 or not ident.isdigit() or not name.startswith('kText'):
                sys.exit('%s:%d: expected "id<TAB>kTextName<TAB>text"' % (source, number))
            lines.append('  %s L"%s"' % (ident, escape(text)))
    body = '// Generated from texts.tsv by texts_to_rc.py; edit the .tsv.\n'
    body += 'LANGUAGE 0x09, 0x01\nSTRINGTABLE\nBEGIN\n' + '\n'.join(lines) + '\nEND\n'
    with open(target + '.tmp', 'w', encoding='ascii', newline='\n') as f:
        f.write(body)
    import os
    os.replace(target + '.tmp', target)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
