#!/usr/bin/env python3
"""Writes src/text/fontdata.cpp: the glyph-name tables and the metric tables
of the built-in text, symbol and dingbat fonts (fonts 1..116).

The metrics come from the AFM files of the URW base-35 fonts (Debian package
fonts-urw-base35), which are metric-compatible with the standard PostScript
fonts.  Building qev needs only the generated file; this tool is run again
only to regenerate it, and rerunning it reproduces the file byte for byte.

    tools/gen_fontdata.py [--afm-dir DIR] [-o FILE]

Units: every table value is in 1/1000 inch at 12 points.  An AFM value is in
1/1000 em; at 12 points an em is 1/6 inch, so a table value is AFM / 6.

Widths: the advance width WX / 6, rounded to the nearest integer with exact
halves rounded down (250 -> 42, 722 -> 120, 333 -> 55).

Heights and ascents, the one rule: from the glyph's bounding box
(llx lly urx ury), with a margin of 13 above and below the ink,
    ascent  = ceil(max(ury, 0) / 6) + 13
    descent = ceil(max(-lly, 0) / 6) + 13
    height  = ascent + descent
then kept within the font's largest height and ascent: the ascent is
lowered to the font's largest ascent and the height to the font's largest
height when they pass them (and the ascent to the height).  A glyph with no
ink (bounding box all 0) counts as ink on the baseline.

Largest height and ascent per font: FONT_MAXIMA holds the values the program
uses for the base fonts and for the three extended Times-Roman fonts; for
every other extended font they are the largest glyph height and ascent that
the rule gives.

A name that the AFM file of a font does not have takes the metrics of a
stand-in glyph of the same font: "H" for an upper-case letter, "n" for a
lower-case letter (by the Unicode category of the character a uniXXXX name
stands for), "comma" for anything else.

PINNED rows: a few glyphs whose measurements the program fixes; they replace
what the rule gives.
"""

import argparse
import math
import os
import sys
import unicodedata

STD_NAMES = """
space exclam quotedbl numbersign dollar percent ampersand quoteright parenleft parenright
asterisk plus comma hyphen period slash zero one two three
four five six seven eight nine colon semicolon less equal
greater question at A B C D E F G
H I J K L M N O P Q
R S T U V W X Y Z bracketleft
backslash bracketright asciicircum underscore quoteleft a b c d e
f g h i j k l m n o
p q r s t u v w x y
z braceleft bar braceright asciitilde
""".split()

EXT1_NAMES = """
space emdash endash quotedblleft guillemotleft guillemotright guilsinglleft guilsinglright quotedblbase quotedblright
questiondown grave acute macron breve commaaccent dotaccent dieresis ring cedilla
hungarumlaut ogonek caron AE ae Lslash lslash Oslash oslash OE
oe dotlessi germandbls Aacute aacute Abreve abreve Acircumflex acircumflex Adieresis
adieresis Agrave agrave Amacron amacron Atilde atilde Aogonek Aring aring
aogonek Ccedilla ccedilla Eacute eacute Ebreve ebreve Ecaron ecaron Ecircumflex
ecircumflex Edieresis edieresis Edotaccent edotaccent Egrave egrave Emacron emacron Eogonek
eogonek Eng eng Eth eth Hbar hbar Iacute iacute Ibreve
ibreve Icircumflex icircumflex Idieresis idieresis Idotaccent Igrave igrave Imacron imacron
Iogonek iogonek Itilde itilde IJ ij Ntilde ntilde Oacute oacute
Obreve obreve Ocircumflex ocircumflex Odieresis odieresis Ograve ograve Ohungarumlaut ohungarumlaut
Omacron omacron Otilde otilde Scaron scaron Tbar tbar Tcaron tcaron
Tcommaaccent tcommaaccent Thorn thorn Uacute uacute Ubreve ubreve Ucircumflex ucircumflex
Udieresis udieresis Ugrave ugrave Uhungarumlaut uhungarumlaut Umacron umacron Uogonek uogonek
Uring uring Utilde utilde Wcircumflex wcircumflex Yacute yacute Ycircumflex ycircumflex
Ydieresis ydieresis Zcaron zcaron exclamdown ellipsis
""".split()

EXT2_NAMES = """
afii10017 afii10018 afii10019 afii10020 afii10021 afii10022 afii10023 afii10024 afii10025 afii10026
afii10027 afii10028 afii10029 afii10030 afii10031 afii10032 afii10033 afii10034 afii10035 afii10036
afii10037 afii10038 afii10039 afii10040 afii10041 afii10042 afii10043 afii10044 afii10045 afii10046
afii10047 afii10048 afii10049 afii10050 afii10051 afii10052 afii10053 afii10054 afii10055 afii10056
afii10057 afii10058 afii10059 afii10060 afii10061 afii10062 afii10065 afii10066 afii10067 afii10068
afii10069 afii10070 afii10071 afii10072 afii10073 afii10074 afii10075 afii10076 afii10077 afii10078
afii10079 afii10080 afii10081 afii10082 afii10083 afii10084 afii10085 afii10086 afii10087 afii10088
afii10089 afii10090 afii10091 afii10092 afii10093 afii10094 afii10095 afii10096 afii10097 afii10098
afii10099 afii10100 afii10101 afii10102 afii10103 afii10104 afii10105 afii10106 afii10107 afii10108
afii10109 afii10110 afii10145 afii10193 afii10846 afii61352 Cacute cacute Ccaron ccaron
Ccircumflex ccircumflex Cdotaccent cdotaccent Dcaron dcaron Dcroat dcroat Gbreve gbreve
Gcircumflex gcircumflex Gcommaaccent gcommaaccent Gdotaccent gdotaccent Hcircumflex hcircumflex Jcircumflex jcircumflex
Kcommaaccent kcommaaccent kgreenlandic Lacute lacute Lcaron lcaron Lcommaaccent lcommaaccent Ldot
ldot Nacute nacute Ncaron ncaron Ncommaaccent ncommaaccent Racute racute Rcaron
rcaron Rcommaaccent rcommaaccent Sacute sacute Scedilla scedilla Scircumflex scircumflex Scommaaccent
scommaaccent Zacute zacute Zdotaccent zdotaccent
""".split()

EXT3_NAMES = """
uni0162 uni0163 uni0400 uni040D uni0450 uni045D uni048C uni048D uni048E uni048F
uni0492 uni0493 uni0494 uni0495 uni0496 uni0497 uni0498 uni0499 uni049A uni049B
uni049C uni049D uni049E uni049F uni04A0 uni04A1 uni04A2 uni04A3 uni04A4 uni04A5
uni04A6 uni04A7 uni04A8 uni04A9 uni04AA uni04AB uni04AC uni04AD uni04AE uni04AF
uni04B0 uni04B1 uni04B2 uni04B3 uni04B4 uni04B5 uni04B6 uni04B7 uni04B8 uni04B9
uni04BA uni04BB uni04BC uni04BD uni04BE uni04BF uni04C0 uni04C1 uni04C2 uni04C3
uni04C4 uni04C7 uni04C8 uni04CB uni04CC uni04D0 uni04D1 uni04D2 uni04D3 uni04D4
uni04D5 uni04D6 uni04D7 uni04D8 uni04DA uni04DB uni04DC uni04DD uni04DE uni04DF
uni04E0 uni04E1 uni04E2 uni04E3 uni04E4 uni04E5 uni04E6 uni04E7 uni04E8 uni04E9
uni04EA uni04EB uni04EC uni04ED uni04EE uni04EF uni04F0 uni04F1 uni04F2 uni04F3
uni04F4 uni04F5 uni04F8 uni04F9 degree divide fraction greaterequal infinity lessequal
longs lozenge multiply notequal onehalf onequarter onesuperior partialdiff periodcentered perthousand
minus plusminus radical summation threequarters threesuperior twosuperior registered trademark paragraph
section currency ordfeminine ordmasculine bullet cent sterling yen Euro dagger
daggerdbl brokenbar napostrophe fi fl florin circumflex quotesinglbase quotesingle tilde
""".split()

SYM_NAMES = """
universal existential suchthat asteriskmath congruent Alpha Beta Chi Delta Epsilon
Phi Gamma Eta Iota theta1 Kappa Lambda Mu Nu Omicron
Pi Theta Rho Sigma Tau Upsilon sigma1 Omega Xi Psi
Zeta therefore perpendicular radicalex alpha beta chi delta epsilon phi
gamma eta iota phi1 kappa lambda mu nu omicron pi
theta rho sigma tau upsilon omega1 omega xi psi zeta
similar Upsilon1 minute heart arrowboth arrowleft arrowup arrowright arrowdown second
proportional equivalence approxequal arrowvertex arrowhorizex carriagereturn aleph Ifraktur Rfraktur weierstrass
circlemultiply circleplus emptyset intersection union propersuperset reflexsuperset notsubset propersubset reflexsubset
element notelement angle gradient registerserif copyrightserif trademarkserif product dotmath logicaland
logicalor logicalnot arrowdblboth arrowdblleft arrowdblup arrowdblright arrowdbldown angleleft registersans copyrightsans
trademarksans parenlefttp parenleftex parenleftbt bracketlefttp bracketleftex bracketleftbt bracelefttp braceleftmid braceleftbt
braceex angleright integral integraltp integralex integralbt parenrighttp parenrightex parenrightbt bracketrighttp
bracketrightex bracketrightbt bracerighttp bracerightmid bracerightbt
""".split()

ZD1_NAMES = """
a1 a2 a202 a3 a4 a5 a119 a118 a117 a11
a12 a13 a14 a15 a16 a105 a17 a18 a19 a20
a21 a22 a23 a24 a25 a26 a27 a28 a6 a7
a8 a9 a10 a29 a30 a31 a32 a33 a34 a35
a36 a37 a38 a39 a40 a41 a42 a43 a44 a45
a46 a47 a48 a49 a50 a51 a52 a53 a54 a55
a56 a57 a58 a59 a60 a61 a62 a63 a64 a65
a66 a67 a68 a69 a70 a71 a72 a73 a74 a203
a75 a204 a76 a77 a78 a79 a81 a82 a83 a84
a97 a98 a99 a100
""".split()

ZD2_NAMES = """
a101 a102 a103 a104 a106 a107 a108 a112 a111 a110
a109 a120 a121 a122 a123 a124 a125 a126 a127 a128
a129 a130 a131 a132 a133 a134 a135 a136 a137 a138
a139 a140 a141 a142 a143 a144 a145 a146 a147 a148
a149 a150 a151 a152 a153 a154 a155 a156 a157 a158
a159 a160 a161 a163 a164 a196 a165 a192 a166 a167
a168 a169 a170 a171 a172 a173 a162 a174 a175 a176
a177 a178 a179 a193 a180 a199 a181 a200 a182 a201
a183 a184 a197 a185 a194 a198 a186 a195 a187 a188
a189 a190 a191 a95 a88 a87 a86 a206 a85 a96
a91 a94 a93 a90 a89 a92 a205
""".split()


# The four styles of every family, in font-number order, with the AFM file
# of each.
FAMILIES = [
    ('T', ['Times-Roman', 'Times-Italic', 'Times-Bold', 'Times-BoldItalic'],
     ['NimbusRoman-Regular', 'NimbusRoman-Italic', 'NimbusRoman-Bold',
      'NimbusRoman-BoldItalic']),
    ('A', ['AvantGarde-Book', 'AvantGarde-BookOblique', 'AvantGarde-Demi',
           'AvantGarde-DemiOblique'],
     ['URWGothic-Book', 'URWGothic-BookOblique', 'URWGothic-Demi',
      'URWGothic-DemiOblique']),
    ('C', ['Courier', 'Courier-Italic', 'Courier-Bold', 'Courier-BoldItalic'],
     ['NimbusMonoPS-Regular', 'NimbusMonoPS-Italic', 'NimbusMonoPS-Bold',
      'NimbusMonoPS-BoldItalic']),
    ('H', ['Helvetica', 'Helvetica-Oblique', 'Helvetica-Bold',
           'Helvetica-BoldOblique'],
     ['NimbusSans-Regular', 'NimbusSans-Italic', 'NimbusSans-Bold',
      'NimbusSans-BoldItalic']),
    ('B', ['Bookman-Light', 'Bookman-LightItalic', 'Bookman-Demi',
           'Bookman-DemiItalic'],
     ['URWBookman-Light', 'URWBookman-LightItalic', 'URWBookman-Demi',
      'URWBookman-DemiItalic']),
    ('N', ['NewCenturySchlbk-Roman', 'NewCenturySchlbk-Italic',
           'NewCenturySchlbk-Bold', 'NewCenturySchlbk-BoldItalic'],
     ['C059-Roman', 'C059-Italic', 'C059-Bold', 'C059-BdIta']),
    ('P', ['Palatino-Roman', 'Palatino-Italic', 'Palatino-Bold',
           'Palatino-BoldItalic'],
     ['P052-Roman', 'P052-Italic', 'P052-Bold', 'P052-BoldItalic']),
]
STYLES = 'RIBX'

# Largest height and ascent, 1/1000 inch at 12 points.
FONT_MAXIMA = {
    'Times-Roman': (177, 134), 'Times-Italic': (174, 135),
    'Times-Bold': (176, 138), 'Times-BoldItalic': (177, 135),
    'AvantGarde-Book': (182, 148), 'AvantGarde-BookOblique': (182, 148),
    'AvantGarde-Demi': (184, 156), 'AvantGarde-DemiOblique': (184, 156),
    'Courier': (162, 124), 'Courier-Italic': (170, 131),
    'Courier-Bold': (166, 130), 'Courier-BoldItalic': (172, 136),
    'Helvetica': (185, 141), 'Helvetica-Oblique': (185, 141),
    'Helvetica-Bold': (185, 140), 'Helvetica-BoldOblique': (185, 140),
    'Bookman-Light': (177, 145), 'Bookman-LightItalic': (182, 140),
    'Bookman-Demi': (186, 147), 'Bookman-DemiItalic': (188, 145),
    'NewCenturySchlbk-Roman': (182, 146), 'NewCenturySchlbk-Italic': (183, 145),
    'NewCenturySchlbk-Bold': (183, 146), 'NewCenturySchlbk-BoldItalic': (184, 145),
    'Palatino-Roman': (189, 135), 'Palatino-Italic': (195, 135),
    'Palatino-Bold': (189, 134), 'Palatino-BoldItalic': (193, 136),
    'ZapfChancery-MediumItalic': (156, 114),
    'ZapfDingbats1': (149, 133), 'ZapfDingbats2': (185, 150),
    'Symbol': (230, 181),
    'Ext1-Times-Roman': (184, 167), 'Ext2-Times-Roman': (187, 161),
    'Ext3-Times-Roman': (192, 167),
}

# (font, glyph) -> (width, height, ascent) fixed by the program.
PINNED = {
    ('Times-Roman', 'space'): (42, 153, 108),
    ('Ext1-Times-Roman', 'space'): (42, 28, 14),
    ('Symbol', 'radicalex'): (83, 179, 165),
    ('ZapfDingbats1', 'a1'): (162, 130, 116),
}

MARGIN = 13


def load_afm(path):
    """Glyph name -> (WX, (llx, lly, urx, ury)) of one AFM file."""
    glyphs = {}
    with open(path, encoding='latin-1') as f:
        for line in f:
            if not line.startswith('C '):
                continue
            name, wx, box = None, None, (0, 0, 0, 0)
            for field in line.split(';'):
                field = field.strip()
                if field.startswith('WX '):
                    wx = float(field[3:])
                elif field.startswith('N '):
                    name = field[2:].strip()
                elif field.startswith('B '):
                    box = tuple(float(v) for v in field[2:].split())
            if name is not None and wx is not None:
                glyphs[name] = (wx, box)
    return glyphs


def scale_width(wx):
    """AFM width / 6, to nearest, exact halves down."""
    w = int(round(wx))
    q, r = divmod(w, 6)
    return q + 1 if r > 3 else q


def rule_metrics(box):
    """Height and ascent of a bounding box by the one rule."""
    _, lly, _, ury = box
    up = math.ceil(max(ury, 0) / 6) + MARGIN
    down = math.ceil(max(-lly, 0) / 6) + MARGIN
    return up + down, up


def stand_in(name):
    if name.startswith('uni') and len(name) == 7:
        cat = unicodedata.category(chr(int(name[3:], 16)))
        if cat == 'Lu':
            return 'H'
        if cat == 'Ll':
            return 'n'
    return 'comma'


def font_metrics(psname, glyphs, names):
    """Lists of widths, heights and ascents, and the font's maxima."""
    widths, heights, ascents = [], [], []
    for name in names:
        g = glyphs.get(name) or glyphs[stand_in(name)]
        w = scale_width(g[0])
        h, a = rule_metrics(g[1])
        widths.append(w)
        heights.append(h)
        ascents.append(a)
    if psname in FONT_MAXIMA:
        maxh, maxa = FONT_MAXIMA[psname]
        for i in range(len(names)):
            ascents[i] = min(ascents[i], maxa)
            heights[i] = min(heights[i], maxh)
            ascents[i] = min(ascents[i], heights[i])
    else:
        maxh, maxa = max(heights), max(ascents)
    for i, name in enumerate(names):
        pin = PINNED.get((psname, name))
        if pin:
            widths[i], heights[i], ascents[i] = pin
    return widths, heights, ascents, maxh, maxa


def c_table(out, ctype, cname, values, per_line, fmt):
    out.append('%s%s[%d] = {' % (ctype, cname, len(values)))
    for i in range(0, len(values), per_line):
        out.append('    ' + ' '.join(fmt(v) + ',' for v in values[i:i + per_line]))
    out.append('};')


def generate(afm_dir):
    afm = {}

    def glyphs_of(fname):
        if fname not in afm:
            afm[fname] = load_afm(os.path.join(afm_dir, fname + '.afm'))
        return afm[fname]

    # (font number, psname, table prefix, names table, names, AFM file)
    fonts = []
    sets = [('Std_names', STD_NAMES), ('Ext1_names', EXT1_NAMES),
            ('Ext2_names', EXT2_NAMES), ('Ext3_names', EXT3_NAMES)]
    for s, (tab, names) in enumerate(sets):
        for fam, (letter, psnames, files) in enumerate(FAMILIES):
            for st in range(4):
                num = 1 + 28 * s + 4 * fam + st
                ps = psnames[st] if s == 0 else 'Ext%d-%s' % (s, psnames[st])
                prefix = letter + STYLES[st] + ('' if s == 0 else str(s))
                fonts.append((num, ps, prefix, tab, names, files[st]))
    fonts.append((113, 'ZapfChancery-MediumItalic', 'ZI', 'Std_names', STD_NAMES,
                  'Z003-MediumItalic'))
    fonts.append((114, 'ZapfDingbats1', 'ZD1', 'Zd1_names', ZD1_NAMES, 'D050000L'))
    fonts.append((115, 'ZapfDingbats2', 'ZD2', 'Zd2_names', ZD2_NAMES, 'D050000L'))
    fonts.append((116, 'Symbol', 'SYM', 'Sym_names', SYM_NAMES, 'StandardSymbolsPS'))
    fonts.sort()

    out = ['// Generated by tools/gen_fontdata.py from the AFM files of the URW',
           '// base-35 fonts; do not edit.  Widths, heights and ascents in 1/1000',
           '// inch at 12 points, indexed by glyph code - 32.',
           '#include "text/fontdata.h"',
           '',
           'namespace {',
           '']
    for tab, names in sets + [('Zd1_names', ZD1_NAMES), ('Zd2_names', ZD2_NAMES),
                              ('Sym_names', SYM_NAMES)]:
        c_table(out, 'const char *', tab, names, 6, lambda n: '"%s"' % n)
        out.append('')
    maxima = {}
    for num, ps, prefix, tab, names, fname in fonts:
        w, h, a, maxh, maxa = font_metrics(ps, glyphs_of(fname), names)
        maxima[num] = (maxh, maxa)
        c_table(out, 'short ', 'FI_%s_widths' % prefix, w, 12, str)
        c_table(out, 'short ', 'FI_%s_heights' % prefix, h, 12, str)
        c_table(out, 'short ', 'FI_%s_ascents' % prefix, a, 12, str)
        out.append('')
    out.append('}  // namespace')
    out.append('')
    out.append('const BUILTIN_FONT Builtin_fonts[NUM_BUILTIN_FONTS] = {')
    for num, ps, prefix, tab, names, fname in fonts:
        maxh, maxa = maxima[num]
        out.append('    {"%s", %d, %s, FI_%s_widths, FI_%s_heights, FI_%s_ascents, %sf, %sf},'
                   % (ps, len(names), tab, prefix, prefix, prefix,
                      fmt_inches(maxh), fmt_inches(maxa)))
    out.append('};')
    return '\n'.join(out) + '\n'


def fmt_inches(v):
    return '%d.%03d' % divmod(v, 1000)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--afm-dir', default='/usr/share/fonts/type1/urw-base35')
    ap.add_argument('-o', '--output',
                    default=os.path.join(here, '..', 'src', 'text', 'fontdata.cpp'))
    args = ap.parse_args()
    text = generate(args.afm_dir)
    if args.output == '-':
        sys.stdout.write(text)
    else:
        with open(args.output, 'w', encoding='ascii', newline='\n') as f:
            f.write(text)


if __name__ == '__main__':
    main()
