#!/usr/bin/env python3
# Writes the end-to-end cases of parameter statements: python3 param_cases.py
# [case ...].  Each case is written beside its .qev where that already exists
# (tests/cases/params once it passes), else into tests/staged/params.
#
# A case is a list of input lines; a line given as a tuple carries the
# messages expected for it: E (counted error), W (warning), F (fatal user
# error, which ends the run).  The expected standard error, the status and
# the closing "stopping" line follow from the messages.
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
STAGED = os.path.join(ROOT, "tests", "staged", "params")
READY = os.path.join(ROOT, "tests", "cases", "params")


def E(text):
    return ("! Error", text)


def W(text):
    return ("- Warning", text)


def F(text):
    return ("! Fatal user error", text)


def dup(name):
    return W("setting of '%s' parameter overrides previous setting" % name)


UNSET = W("unsetting parameter overrides previous setting")


def twice(stmt, *msgs):
    """The statement twice in one context: the second draws the messages."""
    return [stmt, (stmt,) + msgs]


def ctx_err(name, ctx):
    return E("%s not valid in %s context" % (name, ctx))


def parm_ctx_err(name, ctx):
    return E("%s parameter not valid in %s context" % (name, ctx))


def irange(name, value, lo, hi):
    return E("%s (%d) is out of range (must be between %d and %d)" % (name, value, lo, hi))


def erange(name, value, lo, hi):
    return E("%s (%d) out of range (must be between %d to %d or set to nothing at all)"
             % (name, value, lo, hi))


def frange(name, value, lo, hi):
    return E("%s (%.3f) is out of range (must be between %.3f and %.3f)" % (name, value, lo, hi))


def T(text):
    """A debug line expected on standard error; {line} is the row's line."""
    return ("T", text)


def flatten(rows):
    out = []
    for r in rows:
        if isinstance(r, list):
            out.extend(flatten(r))
        else:
            out.append(r)
    return out


cases = {}
Prefixes = {}  # standard error written before the first line's messages


def case(name, rows, args=None, dump=None):
    cases[name] = (flatten(rows), args, dump)


# ---------------------------------------------------------------- used flags
# Every parameter set twice in one context: the second setting warns, under
# the name the messages give the parameter; those without a duplicate check
# (units, repeatdots, the keymaps, noteheads) stay silent.
case("score-parameters-set-twice", [
    "score",
    twice("scale=1", dup("scale factor")),
    twice("units=inches"),
    twice("pageheight=11", dup("pageheight")),
    twice("pagewidth=8.5", dup("pagewidth")),
    twice("panelsperpage=1", dup("panelsperpage")),
    twice("maxscores=10", dup("maxscores")),
    twice("maxmeasures=10", dup("maxmeasures")),
    twice("slashesbetween=y", dup("slashesbetween")),
    twice("topmargin=0.5", dup("topmargin")),
    "botmargin=0.5", ("bottommargin=0.5", dup("bottommargin")),
    twice("leftmargin=0.5", dup("leftmargin")),
    twice("rightmargin=0.5", dup("rightmargin")),
    twice("flipmargins=n", dup("flipmargins")),
    twice("indentrestart=n", dup("indentrestart")),
    "restcombine=", ("restcombine=4", dup("restcombine")),
    twice("firstpage=1", dup("firstpage")),
    twice("staffs=3", dup("staffs")),
    twice("scoresep=12,20", dup("minimum scoresep"), dup("maximum scoresep")),
    twice("scorepad=2,2", dup("minimum scorepad"), dup("maximum scorepad")),
    twice("brace=1", dup("brace")),
    twice("bracket=2", dup("bracket")),
    twice("barstyle=1-2", dup("barstyle")),
    twice("time=4/4", dup("time signature")),
    twice("division=192", dup("division")),
    twice("endingstyle=barred", dup("endingstyle")),
    twice("gridsatend=n", dup("gridsatend")),
    twice("measnum=y", dup("measnum")),
    twice("measnumfontfamily=times", dup("measnumfontfamily")),
    twice("measnumfont=rom", dup("measnumfont")),
    twice("measnumsize=11", dup("measnumsize")),
    twice("measnumstyle=plain", dup("measnumstyle")),
    twice("bracketrepeats=n", dup("bracketrepeats")),
    twice("packfact=1", dup("packfact")),
    twice("packexp=0.8", dup("packexp")),
    twice("leftspace=0.15,5", dup("leftspace portion")),
    twice("warn=y", dup("warn")),
    twice("printkeymap="),
    twice("a4freq=440", dup("a4freq")),
    twice("tuning=equal", dup("tuning")),
    twice("acctable=", dup("acctable")),
    twice("staffscale=1", dup("staffscale")),
    twice("visible=y", dup("visible")),
    twice("stafflines=5", dup("stafflines")),
    twice("gridswhereused=n", dup("gridswhereused")),
    twice("gridscale=1", dup("gridscale")),
    twice("gridfret=4", dup("gridfret")),
    twice("mingridheight=4", dup("mingridheight")),
    twice("numbermrpt=y", dup("numbermrpt")),
    twice("printmultnum=y", dup("printmultnum")),
    twice("restsymmult=n", dup("restsymmult")),
    twice("vscheme=1", dup("vscheme")),
    twice("vcombine=1,2", dup("voicecombine")),
    twice("key=0#", dup("key")),
    twice("cancelkey=n", dup("cancelkey")),
    twice("transpose=up perfect 1", dup("transpose")),
    twice("addtranspose=up perfect 1", dup("addtranspose")),
    twice("useaccs=n", dup("useaccs")),
    twice("carryaccs=y", dup("carryaccs")),
    twice("clef=treble", dup("clef")),
    twice("rehstyle=boxed", dup("rehstyle")),
    twice("repeatdots=standard"),
    twice("fontfamily=times", dup("fontfamily")),
    twice("font=rom", dup("font")),
    twice("size=12", dup("size")),
    twice("lyricsfontfamily=times", dup("lyricsfontfamily")),
    twice("lyricsfont=rom", dup("lyricsfont")),
    twice("lyricssize=12", dup("lyricssize")),
    twice("lyricsalign=0.25", dup("lyricsalign")),
    twice("sylposition=-5", dup("sylposition")),
    twice("minalignscale=0.5", dup("minalignscale")),
    twice("staffsep=10", dup("staffsep")),
    twice("staffpad=0", dup("staffpad")),
    twice("pedstyle=line", dup("pedstyle")),
    twice("chorddist=3", dup("chorddist")),
    twice("dist=2", dup("dist")),
    twice("dyndist=0", dup("dyndist")),
    twice("lyricsdist=2", dup("lyricsdist")),
    twice('label="a"', dup("label")),
    twice('label2="b"', dup("label2")),
    twice("labelkeymap="),
    twice("endingkeymap="),
    twice("rehearsalkeymap="),
    twice("defaultkeymap="),
    twice("withkeymap="),
    twice("textkeymap="),
    twice("lyricskeymap="),
    twice("beamstyle=2,2", dup("beamstyle")),
    twice("beamslope=0.7,20", dup("beamslope factor")),
    twice("pad=0", dup("pad")),
    twice("stemlen=7", dup("stemlen")),
    twice("stemshorten=1,2,1,6", dup("stemshorten for beamed notes"),
          dup("stemshorten maximum protruding stem shortening"),
          dup("stemshorten shortening protruding stem begin steps"),
          dup("stemshorten shortening protruding stem end steps")),
    twice("defoct=4", dup("defoct")),
    twice("noteinputdir=any", dup("noteinputdir")),
    twice("timeunit=4", dup("timeunit")),
    twice("swingunit=8", dup("swingunit")),
    twice("withfontfamily=times", dup("withfontfamily")),
    twice("withfont=rom", dup("withfont")),
    twice("withsize=12", dup("withsize")),
    twice("alignrests=n", dup("alignrests")),
    twice("release=20", dup("release")),
    twice("ontheline=y", dup("ontheline")),
    twice("tabwhitebox=n", dup("tabwhitebox")),
    twice('noteheads="norm"'),
    twice('emptymeas="1: ms;"', dup("emptymeas")),
    # pagesize sets the width, then the height
    "score",
    twice("pagesize=letter", dup("pagewidth"), dup("pageheight")),
    # warn is applied at once: its own second setting is not warned about
    # while warnings are off, the next one is once they are on again
    "score",
    "warn=n",
    twice("scale=1"),
    "warn=y",
    ("scale=1", dup("scale factor")),
    "block",
])

case("staff-parameters-set-twice", [
    "score",
    "staffs=2",
    "staff 1",
    twice("staffscale=1", dup("staffscale")),
    "visible=n", ("visible=whereused", dup("visible")),
    twice("gridswhereused=n", dup("gridswhereused")),
    twice("gridscale=1", dup("gridscale")),
    "gridfret=", ("gridfret=5", dup("gridfret")),
    twice("mingridheight=4", dup("mingridheight")),
    twice("numbermrpt=n", dup("numbermrpt")),
    twice("printmultnum=n", dup("printmultnum")),
    twice("restsymmult=y", dup("restsymmult")),
    twice("cancelkey=y", dup("cancelkey")),
    twice("useaccs=y nonnat", dup("useaccs")),
    twice("carryaccs=n", dup("carryaccs")),
    twice("rehstyle=circled", dup("rehstyle")),
    twice("repeatdots=all"),
    twice("fontfamily=helvetica", dup("fontfamily")),
    twice("font=bold", dup("font")),
    twice("size=14", dup("size")),
    twice("lyricsfontfamily=palatino", dup("lyricsfontfamily")),
    twice("lyricsfont=ital", dup("lyricsfont")),
    twice("lyricssize=10", dup("lyricssize")),
    twice("lyricsalign=0.5", dup("lyricsalign")),
    twice("sylposition=-3", dup("sylposition")),
    twice("minalignscale=0.5", dup("minalignscale")),
    twice("staffsep=8", dup("staffsep")),
    twice("staffpad=-1", dup("staffpad")),
    twice("pedstyle=alt pedstar", dup("pedstyle")),
    twice("chorddist=4", dup("chorddist")),
    twice("dist=3", dup("dist")),
    twice("dyndist=1", dup("dyndist")),
    twice("lyricsdist=3", dup("lyricsdist")),
    twice('label="Violin"', dup("label")),
    twice('label2="Vl."', dup("label2")),
    twice("textkeymap="),
    twice("beamstyle=4,4,4,4", dup("beamstyle")),
    twice("beamslope=0.5,10", dup("beamslope factor")),
    twice("pad=1", dup("pad")),
    twice("stemlen=6", dup("stemlen")),
    twice("stemshorten=1,2", dup("stemshorten for beamed notes"),
          dup("stemshorten maximum protruding stem shortening")),
    twice("defoct=3", dup("defoct")),
    twice("noteinputdir=up", dup("noteinputdir")),
    twice("withfontfamily=courier", dup("withfontfamily")),
    twice("withfont=boldital", dup("withfont")),
    twice("withsize=10", dup("withsize")),
    twice("alignrests=y", dup("alignrests")),
    twice("release=30", dup("release")),
    twice("ontheline=n", dup("ontheline")),
    twice("tabwhitebox=y", dup("tabwhitebox")),
    twice('noteheads="x"'),
    twice('emptymeas="1: mr;"', dup("emptymeas")),
    twice("stafflines=5", dup("stafflines")),
    twice("vscheme=2o", dup("vscheme")),
    twice("vcombine=1,2 shareone", dup("voicecombine")),
    twice("key=3&", dup("key")),
    twice("transpose=down minor 3", dup("transpose")),
    twice("addtranspose=up major 2", dup("addtranspose")),
    twice("clef=bass", dup("clef")),
    twice("timeunit=8", dup("timeunit")),
    twice("swingunit=8", dup("swingunit")),
    "voice 1 1",
    "visible=y", ("visible=n", dup("visible")),
    twice("beamslope=0.5,10", dup("beamslope factor")),
    twice("pad=1", dup("pad")),
    twice("stemlen=6", dup("stemlen")),
    twice("stemshorten=1", dup("stemshorten for beamed notes")),
    twice("defoct=5", dup("defoct")),
    twice("noteinputdir=down", dup("noteinputdir")),
    twice("withfontfamily=bookman", dup("withfontfamily")),
    twice("withfont=ital", dup("withfont")),
    twice("withsize=9", dup("withsize")),
    twice("alignrests=y", dup("alignrests")),
    twice("release=40", dup("release")),
    twice("ontheline=y", dup("ontheline")),
    twice("tabwhitebox=n", dup("tabwhitebox")),
    twice('noteheads="diam"'),
    twice('emptymeas="1: ms;"', dup("emptymeas")),
    twice("timeunit=2", dup("timeunit")),
    twice("swingunit=", dup("swingunit")),
    twice("beamstyle=2,2", dup("beamstyle")),
    "block",
])

# unset of each parameter that a staff or voice record can hold warns when
# the same record set it; it names that parameter only, so the one after it
# (set in the same record) still warns when unset in turn.
STAFF_UNSET = [
    ("staffscale=1", "staffscale"), ("visible=n", "visible"),
    ("gridswhereused=y", "gridswhereused"), ("gridscale=2", "gridscale"),
    ("gridfret=3", "gridfret"), ("mingridheight=3", "mingridheight"),
    ("numbermrpt=n", "numbermrpt"), ("printmultnum=n", "printmultnum"),
    ("restsymmult=y", "restsymmult"), ("stafflines=1", "stafflines"),
    ("vscheme=2f", "vscheme"), ("vcombine=1,2", "vcombine"), ("key=2#", "key"),
    ("cancelkey=y", "cancelkey"), ("transpose=up major 2", "transpose"),
    ("addtranspose=down minor 3", "addtranspose"), ("useaccs=y all", "useaccs"),
    ("carryaccs=n", "carryaccs"), ("clef=alto", "clef"), ("rehstyle=plain", "rehstyle"),
    ("repeatdots=all", "repeatdots"), ("fontfamily=courier", "fontfamily"),
    ("font=ital", "font"), ("size=10", "size"),
    ("lyricsfontfamily=bookman", "lyricsfontfamily"), ("lyricsfont=bold", "lyricsfont"),
    ("lyricssize=9", "lyricssize"), ("lyricsalign=0.1", "lyricsalign"),
    ("sylposition=2", "sylposition"), ("minalignscale=0.3", "minalignscale"),
    ("staffsep=7", "staffsep"), ("staffpad=1", "staffpad"),
    ("aboveorder=mussym,dyn", "aboveorder"), ("beloworder=dyn,chord", "beloworder"),
    ("betweenorder=chord,lyrics", "betweenorder"), ("pedstyle=pedstar", "pedstyle"),
    ("chorddist=1", "chorddist"), ("dist=1", "dist"), ("dyndist=1", "dyndist"),
    ("lyricsdist=1", "lyricsdist"), ('label="x"', "label"), ('label2="y"', "label2"),
    ("labelkeymap=", "labelkeymap"), ("endingkeymap=", "endingkeymap"),
    ("rehearsalkeymap=", "rehearsalkeymap"), ("defaultkeymap=", "defaultkeymap"),
    ("withkeymap=", "withkeymap"), ("textkeymap=", "textkeymap"),
    ("lyricskeymap=", "lyricskeymap"), ("beamstyle=2,2", "beamstyle"),
    ("beamslope=0.2,5", "beamslope"), ("pad=2", "pad"), ("stemlen=5", "stemlen"),
    ("stemshorten=0.5", "stemshorten"), ("defoct=2", "defoct"),
    ("noteinputdir=up", "noteinputdir"), ("timeunit=2", "timeunit"),
    ("swingunit=8", "swingunit"), ("withfontfamily=palatino", "withfontfamily"),
    ("withfont=bold", "withfont"), ("withsize=8", "withsize"),
    ("alignrests=y", "alignrests"), ("release=10", "release"),
    ("ontheline=n", "ontheline"), ("tabwhitebox=y", "tabwhitebox"),
    ('noteheads="x"', "noteheads"), ('emptymeas="1: ms;"', "emptymeas"),
]
VOICE_UNSET = [
    ("visible=n", "visible"), ("beamslope=0.2,5", "beamslope"), ("pad=2", "pad"),
    ("stemlen=5", "stemlen"), ("stemshorten=0.5,1", "stemshorten"), ("defoct=2", "defoct"),
    ("noteinputdir=down", "noteinputdir"), ("timeunit=2", "timeunit"),
    ("swingunit=8", "swingunit"), ("withfontfamily=palatino", "withfontfamily"),
    ("withfont=bold", "withfont"), ("withsize=8", "withsize"),
    ("alignrests=y", "alignrests"), ("release=10", "release"),
    ("ontheline=n", "ontheline"), ("tabwhitebox=y", "tabwhitebox"),
    ('noteheads="x"', "noteheads"), ('emptymeas="1: ms;"', "emptymeas"),
    ("beamstyle=2,2", "beamstyle"), ("aboveorder=octave", "aboveorder"),
]
case("unset-each-parameter", [
    "score",
    "staffs=2",
    ("unset scale", ctx_err("unset", "score")),
    "staff 2",
    [[s, ("unset " + n, UNSET)] for s, n in STAFF_UNSET],
    # not set in this record: nothing to override
    "unset scale",
    "unset key",
    # set again after unset: no duplicate-setting warning
    "key=1&",
    ("unset key", UNSET),
    "voice 2 1",
    [[s, ("unset " + n, UNSET)] for s, n in VOICE_UNSET],
    "block",
])

# -------------------------------------------------------------- value checks
case("values-out-of-range", [
    "score",
    ("scale=10.01", frange("scale factor", 10.01, 0.1, 10.0)),
    "scale=10",
    ("scale=0.1", dup("scale factor")),
    ("scale=1", dup("scale factor")),
    ("pageheight=25", frange("pageheight", 25, 2, 24)),
    ("pagewidth=1.9", frange("pagewidth", 1.9, 2, 24)),
    ("panelsperpage=3", irange("panelsperpage", 3, 1, 2)),
    ("maxscores=0", irange("maxscores", 0, 1, 1000)),
    ("maxmeasures=1001", irange("maxmeasures", 1001, 1, 1000)),
    ("topmargin=10.6", frange("topmargin", 10.6, 0, 10.5)),
    ("botmargin=11", frange("bottommargin", 11, 0, 10.5)),
    ("leftmargin=8.1", frange("leftmargin", 8.1, 0, 8)),
    ("rightmargin=9", frange("rightmargin", 9, 0, 8)),
    ("restcombine=1", erange("restcombine", 1, 2, 1000)),
    ("restcombine=1001", erange("restcombine", 1001, 2, 1000)),
    ("firstpage=0", irange("firstpage", 0, 1, 5000)),
    ("firstpage=5001 leftpage", irange("firstpage", 5001, 1, 5000)),
    ("staffs=41", irange("staffs", 41, 1, 40)),
    ("staffs=0", irange("staffs", 0, 1, 40)),
    ("division=2000", irange("division", 2000, 1, 1536),
     W("dubious division value (usually it should be divisible by both 2 and 3)")),
    ("division=100",
     W("dubious division value (usually it should be divisible by both 2 and 3)")),
    ("measnumsize=101", irange("measnumsize", 101, 1, 100)),
    ("packfact=10.5", frange("packfact", 10.5, 0, 10)),
    ("packexp=1.5", frange("packexp", 1.5, 0, 1)),
    ("leftspace=0.6,5", frange("leftspace portion", 0.6, 0, 0.5)),
    ("a4freq=99", frange("a4freq", 99, 100, 1000)),
    ("a4freq=1000.5", frange("a4freq", 1000.5, 100, 1000)),
    ("staffscale=0.05", frange("staffscale", 0.05, 0.1, 10)),
    ("gridscale=11", frange("gridscale", 11, 0.1, 10)),
    ("gridfret=1", erange("gridfret", 1, 2, 99)),
    ("mingridheight=100", irange("mingridheight", 100, 2, 99)),
    ("size=101", irange("size", 101, 1, 100)),
    ("size=0", irange("size", 0, 1, 100)),
    ("lyricssize=0", irange("lyricssize", 0, 1, 100)),
    ("lyricsalign=1.5", frange("lyricsalign", 1.5, 0, 1)),
    ("sylposition=101", irange("sylposition", 101, -100, 100)),
    ("sylposition=-101", irange("sylposition", -101, -100, 100)),
    ("minalignscale=1.5", frange("minalignscale", 1.5, 0.1, 1)),
    ("staffsep=5", frange("staffsep", 5, 6, 264)),
    ("staffsep=265", frange("staffsep", 265, 6, 264)),
    ("staffpad=-265", frange("staffpad", -265, -264, 264)),
    ("chorddist=51", frange("chorddist", 51, 0, 50)),
    ("dist=51", frange("dist", 51, 0, 50)),
    ("dyndist=51", frange("dyndist", 51, 0, 50)),
    ("lyricsdist=51", frange("lyricsdist", 51, 0, 50)),
    ("beamslope=1.5,20", frange("beamslope factor", 1.5, 0, 1)),
    ("pad=-121", frange("pad", -121.0 / 24, -5, 50)),
    ("pad=1201", frange("pad", 1201.0 / 24, -5, 50)),
    ("stemlen=101", frange("stemlen", 101, 0, 100)),
    ("stemshorten=2.5", frange("stemshorten for beamed notes", 2.5, 0, 2)),
    ("defoct=10", irange("defoct", 10, 0, 9)),
    ("withsize=0", irange("withsize", 0, 1, 100)),
    ("release=501", irange("release", 501, 0, 500)),
    ("measnumsize=0", irange("measnumsize", 0, 1, 100)),
    # the second value of a pair is checked under its own name
    "score",
    ("leftspace=0.2,101", frange("leftspace maximum space in stepsizes", 101, 0, 100)),
    ("beamslope=0.5,46", frange("beamslope maximum slope angle", 46, 0, 45)),
    "score",
    ("stemshorten=1,8", frange("stemshorten maximum protruding stem shortening", 8, 0, 7)),
    "score",
    ("stemshorten=1,2,51,60",
     erange("stemshorten shortening protruding stem begin steps", 51, -4, 50),
     erange("stemshorten shortening protruding stem end steps", 60, -4, 50)),
    "score",
    ("stemshorten=1,2,10,5",
     W("distance to begin shortening protruding stems cannot be greater than ending distance;"
       " making them equal")),
    # scoresep and scorepad: both ends against 6..H (H = 11 * 24 at scale 1)
    "score",
    ("scoresep=5", frange("minimum scoresep", 5, 6, 264)),
    "score",
    ("scoresep=12,300", frange("maximum scoresep", 300, 6, 264)),
    "score",
    ("scoresep=12,8", E("scoresep maximum smaller than minimum")),
    "score",
    ("scorepad=-265", frange("minimum scorepad", -265, -264, 264)),
    "score",
    ("scorepad=3,-1", E("scorepad maximum smaller than minimum")),
    # values the grammar refuses before the assignment
    "score",
    ("size=-5", E("negative value not allowed")),
    ("staffsep=-2", E("negative value not allowed")),
    "staffpad=-2",
    ("maxscores=", E("parameter value required")),
    ("gridsatend=x", E("flag value must be y or n")),
    ("visible=x", E("visible value must be y, n, or whereused")),
    ("useaccs=n all", W("can't use useaccs qualifier with n; ignoring the qualifier")),
    ("pagesize=a3", E("unsupported pagesize")),
    "score",
    ("pagesize=b4", E("unsupported pagesize")),
    ("measnum=every 0", E("for measnum=every N, N must be between 1 and 10000")),
    "score",
    ("measnum=every 10001", E("for measnum=every N, N must be between 1 and 10000")),
    "score",
    ("measnum=x", E("measnum value must be y, n, or every N")),
    ("endingstyle=bottom", E("bottom not valid here")),
    "score",
    "endingstyle=top",
    ("vscheme=2x", E("invalid voice qualifier: must be f or o"),
     E("'o' or 'f' qualifier required when vscheme=2 or vscheme=3")),
    ('acctable="nosuch"', E("acctable 'nosuch' has not been defined")),
    ('textkeymap="nosuch"', E("keymap nosuch has not been defined")),
    ("timeunit=4-4", E("Time values must add up to more than zero")),
    "score",
    ("timeunit=m", E("'m' is not valid here")),
    # in centimetres: page sizes 5..61, margins up to the page less 1.27,
    # rounded to a quarter
    "score",
    "units=cm",
    ("pageheight=62", frange("pageheight", 62, 5, 61)),
    ("pageheight=4.9", frange("pageheight", 4.9, 5, 61)),
    ("topmargin=26.8", frange("topmargin", 26.8, 0, 26.75)),
    "topmargin=2.54",
    # H follows the page height and the scale in force when the statement is
    # read (a scale given in the same context is not in force yet)
    "score",
    "scale=2",
    ("staffsep=265", frange("staffsep", 265, 6, 264)),
    "score",
    ("staffsep=133", frange("staffsep", 133, 6, 132)),
    "block",
])

# chkmargin sees the value being stored, so the last margin statement is
# checked too
case("page-size-minus-margins", [
    "score",
    "pagewidth=2",
    "leftmargin=1",
    ("rightmargin=1.1", E("page size minus margins is too small")),
    ("rightmargin=0.5", dup("rightmargin")),
    "score",
    "pageheight=2",
    ("topmargin=1.2", E("page size minus margins is too small")),
    "block",
])

# ------------------------------------------------------------------ contexts
case("parameters-in-wrong-context", [
    "score",
    "staffs=2",
    "staff 1",
    ("maxscores=5", parm_ctx_err("maxscores", "staff")),
    ("scale=2", parm_ctx_err("scale factor", "staff")),
    ("pageheight=10", parm_ctx_err("pageheight", "staff")),
    ("topmargin=1", parm_ctx_err("topmargin", "staff")),
    ("units=cm", parm_ctx_err("units", "staff")),
    ("firstpage=2", parm_ctx_err("firstpage", "staff")),
    ("staffs=3", parm_ctx_err("staffs", "staff")),
    ("division=192", parm_ctx_err("division", "staff")),
    ("warn=n", parm_ctx_err("warn", "staff")),
    ("a4freq=440", parm_ctx_err("a4freq", "staff")),
    ("leftspace=0.1,2", parm_ctx_err("leftspace portion", "staff")),
    ("scoresep=12,20", parm_ctx_err("minimum scoresep", "staff"),
     parm_ctx_err("maximum scoresep", "staff")),
    ("pagesize=a4", parm_ctx_err("pagewidth", "staff"), parm_ctx_err("pageheight", "staff")),
    ("time=4/4", ctx_err("time parameter", "staff")),
    ("endingstyle=grouped", ctx_err("endingstyle parameter", "staff")),
    ("measnumstyle=boxed", ctx_err("measnumstyle parameter", "staff")),
    ("measnumfont=bold", ctx_err("measnumfont parameter", "staff")),
    ("tuning=meantone", ctx_err("tuning", "staff")),
    ("brace=1", ctx_err("list of staff ranges", "staff")),
    ("bracket=1-2", ctx_err("list of staff ranges", "staff")),
    ("barstyle=1-2", ctx_err("barstyle parameter", "staff")),
    ("printkeymap=", ctx_err("printkeymap", "staff")),
    ('acctable="a"', ctx_err("acctable parameter", "staff")),
    "voice 1 1",
    ("staffscale=1", parm_ctx_err("staffscale", "voice")),
    ("size=12", parm_ctx_err("size", "voice")),
    ("sylposition=3", parm_ctx_err("sylposition", "voice")),
    ("staffpad=1", parm_ctx_err("staffpad", "voice")),
    ("visible=whereused", ctx_err("visible=whereused", "voice")),
    ("key=1#", ctx_err("key parameter", "voice")),
    ("clef=bass", ctx_err("clef parameter", "voice")),
    ("stafflines=5", ctx_err("stafflines parameter", "voice")),
    ("vscheme=1", ctx_err("vscheme parameter", "voice")),
    ("vcombine=1,2", ctx_err("voicecombine parameter", "voice")),
    ("transpose=up maj 2", ctx_err("transpose", "voice")),
    ("addtranspose=up maj 2", ctx_err("addtranspose", "voice")),
    ('label="x"', ctx_err("label parameter", "voice")),
    ("rehstyle=boxed", ctx_err("rehstyle parameter", "voice")),
    ("pedstyle=line", ctx_err("pedstyle parameter", "voice")),
    ("repeatdots=all", ctx_err("repeatdots", "voice")),
    ("font=bold", ctx_err("font parameter", "voice")),
    ("lyricsfont=bold", ctx_err("lyricsfont parameter", "voice")),
    ("textkeymap=", ctx_err("textkeymap", "voice")),
    ("aboveorder=mussym",),
    "music",
    ("scale=2", parm_ctx_err("scale factor", "music")),
    ("maxscores=3", parm_ctx_err("maxscores", "music")),
    ("size=12", parm_ctx_err("size", "music")),
    ("defoct=3", parm_ctx_err("defoct", "music")),
    ("units=cm", ctx_err("units parameter", "music")),
    ("key=2#", ctx_err("key parameter", "music")),
    ("clef=bass", ctx_err("clef parameter", "music")),
    ("brace=1", ctx_err("list of staff ranges", "music")),
    ("beamstyle=2,2", ctx_err("beamstyle parameter", "music")),
    ("scoresep=12", W("wrong context for setting scoresep; ignoring")),
    ("scorepad=1", W("wrong context for setting scorepad; ignoring")),
    "header",
    "font=bold",
    "fontfamily=helvetica",
    "size=14",
    "printkeymap=",
    ("size=101", irange("size", 101, 1, 100)),
    ("scale=2", parm_ctx_err("scale factor", "header")),
    ("maxscores=3", parm_ctx_err("maxscores", "header")),
    ("textkeymap=", ctx_err("textkeymap", "header")),
    ("lyricsfont=bold", ctx_err("lyricsfont parameter", "header")),
    ("scoresep=12", W("wrong context for setting scoresep; ignoring")),
    "block",
])

# page-layout parameters refused once a block (or music) was given
case("page-parameters-set-too-late", [
    "block",
    "score",
    ("scale=1", E("Can't change scale after music or block data has been entered, or after saveparms")),
    ("pageheight=11", E("Can't change page size after music or block data has been entered, or after saveparms")),
    ("pagewidth=8.5", E("Can't change page size after music or block data has been entered, or after saveparms")),
    ("topmargin=1", E("Can't change margin after music or block data has been entered, or after saveparms")),
    ("botmargin=1", E("Can't change margin after music or block data has been entered, or after saveparms")),
    ("leftmargin=1", E("Can't change margin after music or block data has been entered, or after saveparms")),
    ("rightmargin=1", E("Can't change margin after music or block data has been entered, or after saveparms")),
    ("panelsperpage=1", E("Can't change panelsperpage after music or block data has been entered, or after saveparms")),
    ("division=192", E("Can't change division after music or block data has been entered, or after saveparms")),
    ("firstpage=1", E("Can't change firstpage after music or block data has been entered, or after saveparms")),
    "staffs=2",
    "maxscores=3",
    "score",
    ("pagesize=letter", E("Can't change page size after music or block data has been entered, or after saveparms"),
     E("Can't change page size after music or block data has been entered, or after saveparms")),
    "block",
])

# ------------------------------------------------------------ time signatures
case("time-signature-errors", [
    "score",
    ("time=3/5", E("time signature denominator (5) not a power of 2")),
    "score",
    ("time=3/12", E("time signature denominator (12) not a power of 2")),
    "score",
    ("time=100/4", E("time signature numerator cannot be greater than 99")),
    "score",
    ("time=0/4", E("time signature numerator cannot be less than 1")),
    "score",
    ("time=4/0", E("time signature denominator cannot be less than 1")),
    "score",
    ("time=4/128", E("time signature denominator cannot be greater than 64")),
    "score",
    ("time=3+2/6", E("time signature denominator (6) not a power of 2")),
    "score",
    ("time=2/4+3/10", E("time signature denominator (10) not a power of 2")),
    "score",
    ("time=3/4 2/3 100/8", E("time signature denominator (3) not a power of 2"),
     E("time signature numerator cannot be greater than 99")),
    "score",
    ("time=2/4+3/24 5/8", E("time signature denominator (24) not a power of 2")),
    "score",
    ("time=3+200+1/4", E("time signature numerator cannot be greater than 99")),
    "score",
    "time=4/4",
    ("time=3/4", dup("time signature")),
    "staff 1",
    ("time=4/4", ctx_err("time parameter", "staff")),
    "voice 1 1",
    ("time=4/4", ctx_err("time parameter", "voice")),
    # no parameter record to take it
    "music",
    ("time=3/4", ctx_err("time parameter", "music")),
    "header",
    ("time=3/4", ctx_err("time parameter", "header")),
    "block",
])

case("time-signature-too-complicated", [
    "score",
    ("time=" + "+".join(["1/8"] * 15),
     F("time signature is too complicated")),
], )

# A new time signature clears a beamstyle set before it in the same context;
# the beam list is checked against the measure in force.
case("time-signature-clears-beamstyle", [
    "score",
    "beamstyle=2,2",
    ("time=3/4", W("changing time signature clears beamstyle")),
    "beamstyle=4,4,4",
    ("time=3/4", dup("time signature"), W("changing time signature clears beamstyle")),
    "beamstyle=(8,8),4,4",
    "score",
    "time=6/8",
    "beamstyle=4.,4.",
    ("beamstyle=2", dup("beamstyle"), E("beam list does not add up to a measure")),
    "score",
    "time=2/4+3/8",
    "beamstyle=4,4,4.",
    "score",
    "time=cut",
    "beamstyle=2,2",
    "score",
    "time=3/4 2/4",
    "beamstyle=4,4,4",
    "score",
    "time=3/4 2/4",
    ("beamstyle=4,4", E("beam list does not add up to a measure")),
    "block",
])

# An alternating signature changes the measure at every bar line, a
# multirest of N moves it N alternatives on, and a plain one ends the cycle;
# a beam list is checked against the measure in force.
NOT_A_MEASURE = E("beam list does not add up to a measure")
case("time-signature-alternating-cycle", [
    "score",
    "time=3/4 2/4 5/8",
    ("beamstyle=4,4", NOT_A_MEASURE),
    "beamstyle=4,4,4",
    "music",
    "1: 2.c;",
    "bar",
    "score",
    ("beamstyle=4,4,4", NOT_A_MEASURE),
    "beamstyle=4,4",
    "music",
    "1: 2c;",
    "bar",
    "score",
    ("beamstyle=4,4", NOT_A_MEASURE),
    "beamstyle=4.,4",
    "music",
    "1: 4.c;4c;",
    "bar",
    "score",
    ("beamstyle=4.,4", NOT_A_MEASURE),
    "beamstyle=4,4,4",
    "music",
    "1: 2.c;",
    "bar",
    "multirest 3",
    "bar",
    "score",
    ("beamstyle=4,4,4", NOT_A_MEASURE),
    "beamstyle=4,4",
    "music",
    "1: 2c;",
    "bar",
    "score",
    "time=4/4",
    "music",
    "1: 1c;",
    "bar",
    "score",
    ("beamstyle=4,4", NOT_A_MEASURE),
    "beamstyle=2,2",
    "music",
    "1: 1c;",
    "bar",
])

# Groups without a time value take the time unit in force: a time signature
# sets it to one over its denominator, also for staffs that set their own;
# a measure that comes out short is padded with a warning.
def short_measure(n, d):
    return W("time in measure (%d/%d) does not add up to time signature;"
             " adding space at end to compensate" % (n, d))


case("timeunit-follows-time-signature", [
    "score",
    "time=6/8",
    "music",
    "1: c;c;c;c;c;c;",
    "bar",
    "score",
    "timeunit=4.",
    "music",
    "1: c;c;",
    "bar",
    "score",
    "time=2/4",
    "music",
    "1: c;c;",
    "bar",
    "staff 1",
    "timeunit=8",
    "music",
    ("1: c;c;", short_measure(1, 4)),
    "bar",
    "score",
    "time=3/4",
    "music",
    "1: c;c;c;",
    "bar",
    "score",
    "timeunit=2+4",
    "music",
    "1: c;",
    "bar",
])

# ----------------------------------------------------- list and compound ones
# Braces and brackets are checked together with the other kind's list in
# force; a list that does not nest is reported and not applied.
RESET_BRAC = ["score", "brace=", "bracket=", "score"]
case("brace-bracket-nesting", [
    "score",
    "staffs=6",
    ("brace=1-2,1-3", E("nesting inside a brace not allowed")),
    "score",
    "brace=1-3",
    ("bracket=2-3", E("brace overlap not allowed")),
    ("bracket=1-2", E("nested brackets must be subsets of other brackets")),
    "bracket=4-6",
    RESET_BRAC,
    ("bracket=1-3,2-4", E("overlapping brackets are not nested")),
    "bracket=1-4,2-3",
    # staffs 1 and 2 each hold a bracket that the brace crosses
    ("brace=3-5", E("overlapping brackets are not nested"),
     E("overlapping brackets are not nested")),
    "brace=5-6",
    RESET_BRAC,
    ("bracket=1-3,3-5,2-4", E("overlapping brackets are not nested"),
     E("overlapping brackets are not nested")),
    "score",
    "bracket=1-3",
    "brace=1-2",
    RESET_BRAC,
    ("bracket=1-2,3-7", irange("brace/bracket staff number", 7, 1, 6)),
    ("brace=1-0", E("second number of range may not be zero")),
    ('brace=1-2 ("piano", "pno"), 3 ("organ")', dup("brace")),
    "block",
])

case("barstyle-ranges", [
    "score",
    "staffs=4",
    ("barstyle=1-3, 2-4", E("overlapping range in bar list"), E("overlapping range in bar list")),
    "score",
    ("barstyle=1-5", irange("barstyle staff number", 5, 1, 4)),
    "score",
    "barstyle=3-4, 1-2",
    "score",
    "barstyle=",
    "block",
])

case("beamstyle-errors", [
    "score",
    ("beamstyle=4,4,4", E("beam list does not add up to a measure")),
    "beamstyle=2,2",
    ("beamstyle=(8),4,4,4,8", W("sub-beam grouping needs at least two values"), dup("beamstyle")),
    "score",
    "beamstyle=(8,8,8,8),(4,4) r s",
    "score",
    ("beamstyle=1,1", E("beam list does not add up to a measure")),
    "score",
    "beamstyle=",
    "staffs=3",
    "staff 2",
    "stafflines=tab",
    "staff 2",
    ("beamstyle=4,4,4,4", W("beamstyle not allowed on tablature staff; ignoring")),
    "block",
])

case("beamstyle-unbalanced-parentheses", [
    "score",
    ("beamstyle=2,2)", E("Missing '(' for sub-beam grouping")),
    "score",
    ("beamstyle=((4,4),2)", E("Nested sub-beam groups not allowed"),
     E("Missing '(' for sub-beam grouping")),
    "block",
])

case("tablature-staff-one", [
    "score",
    "staffs=2",
    "staff 1",
    ("stafflines=tab", E("staff 1 can't be a tablature staff")),
    "block",
])

case("tablature-staff-checks", [
    "score",
    "staffs=5",
    ("stafflines=tab", ctx_err("stafflines=tab", "score")),
    ("stafflines=3", E("stafflines must be 1 or 5")),
    ("stafflines=5", dup("stafflines")),
    "staff 2",
    "clef=bass",
    ("stafflines=tab", W("Previously set clef will be ignored on tablature staff")),
    "staff 3",
    ("stafflines=tab(e a d g)", E("can't have two consecutive tablature staffs (2-3)"),
     E("staff 2 before a tablature staff must be a 5-line staff")),
    "staff 3",
    "stafflines=5",
    "staff 4",
    "stafflines=1",
    "staff 5",
    ("stafflines=tab(e a d g b e')", E("staff 4 before a tablature staff must be a 5-line staff")),
    "staff 4",
    ("stafflines=1 drum", E("staff 4 before a tablature staff must be a 5-line staff")),
    "staff 4",
    ("stafflines=tab", E("can't have two consecutive tablature staffs (4-5)")),
    "staff 2",
    ("clef=alto", E("can't set clef on tab staff")),
    ("transpose=up maj 2", W("transpose not allowed on tablature staff; ignoring")),
    ("addtranspose=up maj 2", W("addtranspose not allowed on tablature staff; ignoring")),
    ("defoct=3", W("defoct not allowed on tablature staff; ignoring")),
    ('noteheads="diam"', W("noteheads parameter ignored on tablature staffs (unless allx or norm)")),
    'noteheads="allx"',
    'noteheads="norm"',
    "block",
])

# Each copy of a staff record for the further staffs of its list is checked
# when the context closes, at the line of the next context keyword.
case("tablature-staff-copies", [
    "score",
    "staffs=4",
    "staff 2,4",
    "stafflines=tab",
    "music",
    "staff 3",
    ("stafflines=tab", E("can't have two consecutive tablature staffs (2-3)"),
     E("can't have two consecutive tablature staffs (3-4)"),
     E("staff 2 before a tablature staff must be a 5-line staff")),
    "staff 1",
    "stafflines=5",
    "staff 2-3",
    ("stafflines=tab(d g)", E("can't have two consecutive tablature staffs (2-3)")),
    ("block", E("can't have two consecutive tablature staffs (2-3)"),
     E("can't have two consecutive tablature staffs (3-4)"),
     E("staff 2 before a tablature staff must be a 5-line staff")),
])

case("tablature-string-errors", [
    "score",
    "staffs=2",
    "staff 2",
    "stafflines=tab(e& e a# a e' e&')",
    "staff 2",
    ("stafflines=tab(a b c d e f g a' b' c')", irange("number of tab strings specified", 10, 1, 9)),
    "staff 2",
    ("stafflines=tab(en a)", E("accidental on string can only be & or #")),
    "staff 2",
    ("stafflines=tab(e''''''''' a)", E("too many ' marks (8 max)")),
    "staff 2",
    ("stafflines=tab(e a d g b e)", E("duplicate e string, use ' marks to distinguish")),
    "staff 2",
    ("stafflines=tab(b& a b&3)", E("duplicate b& string, use ' marks to distinguish")),
    "staff 2",
    "stafflines=tab(e5 b4 g4 d4 a3 e'3)",
    "block",
])

case("key-errors", [
    "score",
    ("key=8#", irange("number of flats or sharps in key signature", 8, 0, 7)),
    ("key=2n", E("key signature must include # or &")),
    "score",
    ("key=f&", E("invalid key--too many sharps or flats")),
    ("key=b# minor", E("invalid key--too many sharps or flats")),
    ("key=cx", E("key letter can only be followed by # or &")),
    ("key=d dim", E("must be major or minor")),
    "score",
    "key=g# minor",
    "score",
    "key=c& major",
    "score",
    "key=7&",
    "staff 1",
    "key=d minor",
    "voice 1 1",
    ("key=d", ctx_err("key parameter", "voice")),
    "block",
])

case("transpose-errors", [
    "score",
    ("transpose=up perfect 7", E("specified interval cannot be perfect")),
    "score",
    ("transpose=up perfect 3", E("specified interval cannot be perfect")),
    "score",
    ("transpose=up major 4", E("specified interval cannot be major or minor")),
    "score",
    ("transpose=down minor 1", E("specified interval cannot be major or minor")),
    "score",
    ("transpose=up maj 11", E("specified interval cannot be major or minor")),
    "score",
    ("addtranspose=up min 5", E("specified interval cannot be major or minor")),
    "score",
    ("addtranspose=down per 6", E("specified interval cannot be perfect")),
    "score",
    ("transpose=up aug 0", E("transposition interval must be > 0")),
    "score",
    "transpose=up perfect 8",
    "score",
    "transpose=down dim 7",
    "score",
    "addtranspose=up augmented 4",
    "staff 1",
    "transpose=up major 9",
    "block",
])

case("vscheme-vcombine-errors", [
    "score",
    ("vscheme=4", irange("vscheme value", 4, 1, 3)),
    ("vscheme=0", irange("vscheme value", 0, 1, 3)),
    ("vscheme=1o", E("can't have 'o' or 'f' qualifier when vscheme=1")),
    ("vscheme=2", E("'o' or 'f' qualifier required when vscheme=2 or vscheme=3")),
    ("vscheme=3", E("'o' or 'f' qualifier required when vscheme=2 or vscheme=3")),
    "vscheme=3f",
    "score",
    ("vcombine=1,1", E("voice 1 specified more than once")),
    "score",
    ("vcombine=2,1,2 overlap", E("voice 2 specified more than once")),
    "score",
    "vcombine=",
    "block",
])

case("order-list-errors", [
    "score",
    ("aboveorder=mussym,mussym", E("order item mussym specified more than once")),
    "score",
    ("aboveorder=lyrics&mussym", E("lyrics cannot be at same level as mussym")),
    "score",
    ("aboveorder=ending&rehearsal", E("ending cannot be at same level as rehearsal"),
     E("rehearsal cannot be at same level as ending")),
    "score",
    ("aboveorder=pedal", W("pedal not valid in aboveorder list")),
    ("beloworder=ending,rehearsal", W("ending not valid in beloworder list"),
     W("rehearsal not valid in beloworder list")),
    ("betweenorder=octave,chord", W("octave not valid in betweenorder list")),
    "score",
    ("aboveorder=analysis", E("invalid text modifier in order list")),
    "score",
    ("beloworder=figbass,chord", E("invalid text modifier in order list"),
     E("order item chord specified more than once")),
    "score",
    "aboveorder=mussym,dyn&othertext",
    ("aboveorder=octave,mussym", E("order item mussym specified more than once")),
    "block",
])

case("noteheads-errors", [
    "score",
    'noteheads="norm"',
    'noteheads="norm x allx diam blank righttri isostri"',
    ('noteheads="norm x"', E("wrong number of notehead names: expecting either 1 or 7")),
    ('noteheads="nosuch"', E("'nosuch' is not a valid headshape name")),
    ('noteheads="norm x allx diam blank righttri isostri rect"',
     E("wrong number of notehead names: expecting either 1 or 7")),
    "block",
])

# Values that reach the store are seen by later checks: the page size (in
# the units of its statement, and as panels) bounds the margins.
case("page-size-units-and-panels", [
    "score",
    "units=cm",
    "pageheight=29.7",
    "score",
    ("topmargin=28.6", frange("topmargin", 28.6, 0, 28.5)),
    "score",
    "units=inches",
    "pagesize=a4 landscape",
    "score",
    ("topmargin=7.8", frange("topmargin", 7.8, 0, 7.76)),
    ("leftmargin=11.2", frange("leftmargin", 11.2, 0, 11.19)),
    "score",
    "pagesize=letter",
    "panelsperpage=2",
    "score",
    ("leftmargin=5.1", frange("leftmargin", 5.1, 0, 5)),
    ("topmargin=8.1", frange("topmargin", 8.1, 0, 8)),
    # with two panels a sheet height gives the panel's width
    "score",
    "pageheight=10",
    "score",
    ("leftmargin=4.6", frange("leftmargin", 4.6, 0, 4.5)),
    ("topmargin=8.1", frange("topmargin", 8.1, 0, 8)),
    "block",
])

# visible, vscheme and unset reach the store: the music context wants a
# visible staff, a voice context a voice the staff's vscheme allows.
case("visible-vscheme-and-unset-applied", [
    "score",
    "staffs=2",
    "staff 1",
    "visible=n",
    "staff 2",
    "visible=n",
    ("music", E("no staffs visible")),
    "staff 2",
    "unset visible",
    "music",
    "score",
    "visible=n",
    ("music", E("no staffs visible")),
    "staff 1",
    "visible=whereused",
    "music",
    ("voice 1 2", W("staff/voice combination out of range; staff must be between 1 and 40,"
                    " voice between 1 and 3 and within vscheme limit for the staff")),
    "score",
    "vscheme=2f",
    "voice 1 2",
    "staff 1",
    "vscheme=1",
    ("voice 1 2", W("staff/voice combination out of range; staff must be between 1 and 40,"
                    " voice between 1 and 3 and within vscheme limit for the staff")),
    "voice 2 2",
    "block",
])

# the two step counts of stemshorten may be negative
case("stemshorten-negative-steps", [
    "score",
    "stemshorten=1,2,-4,-2",
    "score",
    ("stemshorten=1,2,-5,6", erange("stemshorten shortening protruding stem begin steps", -5, -4, 50)),
    "block",
])

# The definitions of a user symbol are statements of its symbol context
# only; the keyword of the stem offsets is ystemoffset.
case("symbol-definitions-outside-symbol", [
    "score",
    ("ystemoffset=1,2", E("stemoffset= only valid in symbol context")),
    ("bbox=1,2,3,4", E("bbox= only valid in symbol context")),
    ('postscript="x"', E("postscript= only valid in symbol context; maybe you meant without '=' ?")),
    "music",
    ("ystemoffset=1,-2", E("stemoffset= only valid in symbol context")),
    "block",
])

case("symbol-definitions-repeated", [
    'symbol "sym"',
    'postscript="1 0 moveto"',
    ('postscript="2 0 moveto"', W("Multiple postscript definitions given for symbol 'sym'; using last")),
    # Only the last box holds the last offsets and only the last offsets lie
    # in it, so a kept first value would draw the outside-the-box warning.
    "bbox=-1,-1,3,1",
    ("bbox=0,-2,1,2", W("Multiple bbox definitions given for symbol sym; using last")),
    "ystemoffset=3,-3",
    ("ystemoffset=2,-2", W("Multiple stemoffset definitions given for sym; last used")),
    "block",
])

case("noteheads-name-too-long", [
    "score",
    ('noteheads="norm %s"' % ("x" * 100), F("note head name too long")),
])

# The values the grammar hands to the integer and float assignments, as the
# parsing trace (-d 4) shows them: the codes of y/n, measnum, useaccs,
# visible and empty values, steps of pad turned into inches, page sizes
# (multiplied by 2.54 in centimetres so that the store converts them back).
# The run ends with a fatal error so that no later pass adds to the trace.
NEW_SSV = T("newMAINLLstruct lineno={line} structtype=0")


def ti(var, name, value):
    return T("assign_int file={input} line={line} var=%d (%s) value=%d" % (var, name, value))


def tf(var, name, value):
    return T("assign_float file={input} line={line} var=%d (%s) value=%f" % (var, name, value))


def traced_int(stmt, var, name, value, *more):
    return (stmt, ti(var, name, value)) + more


def traced_float(stmt, var, name, value, *more):
    return (stmt, tf(var, name, value)) + more


Prefixes["assigned-values-traced"] = "popfile\n"
case("assigned-values-traced", [
    ("score", NEW_SSV),
    traced_int("staffs=3", 16, "staffs", 3),
    traced_int("panelsperpage=1", 4, "panelsperpage", 1),
    traced_int("maxscores=7", 5, "maxscores", 7),
    traced_int("maxmeasures=8", 6, "maxmeasures", 8),
    traced_int("slashesbetween=y", 7, "slashesbetween", 1),
    traced_int("flipmargins=n", 12, "flipmargins", 0),
    traced_int("indentrestart=y", 13, "indentrestart", 1),
    traced_int("restcombine=", 14, "restcombine", -1),
    traced_int("division=384", 25, "division", 384),
    traced_int("gridsatend=y", 27, "gridsatend", 1),
    traced_int("measnum=y", 28, "measnum", 10001),
    traced_int("measnum=every 4", 28, "measnum", 4, dup("measnum")),
    traced_int("measnum=n", 28, "measnum", 0, dup("measnum")),
    traced_int("measnumsize=9", 31, "measnumsize", 9),
    traced_int("bracketrepeats=y", 33, "bracketrepeats", 1),
    traced_int("warn=y", 37, "warn", 1),
    traced_int("visible=whereused", 43, "visible", 1),
    traced_int("gridswhereused=y", 45, "gridswhereused", 1),
    traced_int("gridfret=", 47, "gridfret", -1),
    traced_int("mingridheight=3", 48, "mingridheight", 3),
    traced_int("numbermrpt=n", 49, "numbermrpt", 0),
    traced_int("printmultnum=n", 50, "printmultnum", 0),
    traced_int("restsymmult=y", 51, "restsymmult", 1),
    traced_int("cancelkey=y", 55, "cancelkey", 1),
    traced_int("useaccs=n", 58, "useaccs", 0),
    traced_int("useaccs=y", 58, "useaccs", 1, dup("useaccs")),
    traced_int("useaccs=y none", 58, "useaccs", 1, dup("useaccs")),
    traced_int("useaccs=y nonnat", 58, "useaccs", 2, dup("useaccs")),
    traced_int("useaccs=y all", 58, "useaccs", 3, dup("useaccs")),
    traced_int("carryaccs=n", 59, "carryaccs", 0),
    traced_int("size=14", 65, "size", 14),
    traced_int("lyricssize=11", 71, "lyricssize", 11),
    traced_int("sylposition=-7", 73, "sylposition", -7),
    traced_int("defoct=5", 102, "defoct", 5),
    traced_int("withsize=10", 108, "withsize", 10),
    traced_int("alignrests=y", 109, "alignrests", 1),
    traced_int("release=100", 110, "release", 100),
    traced_int("ontheline=n", 111, "ontheline", 0),
    traced_int("tabwhitebox=y", 112, "tabwhitebox", 1),
    traced_float("scale=1.5", 0, "scale factor", 1.5),
    traced_float("pageheight=10.5", 2, "pageheight", 10.5),
    traced_float("pagewidth=8.25", 3, "pagewidth", 8.25),
    traced_float("topmargin=0.75", 8, "topmargin", 0.75),
    traced_float("bottommargin=0.625", 9, "bottommargin", 0.625),
    traced_float("leftmargin=0.5", 10, "leftmargin", 0.5),
    traced_float("rightmargin=0.25", 11, "rightmargin", 0.25),
    traced_float("packfact=1.5", 34, "packfact", 1.5),
    traced_float("packexp=0.5", 35, "packexp", 0.5),
    traced_float("a4freq=442", 39, "a4freq", 442),
    traced_float("staffscale=1.25", 42, "staffscale", 1.25),
    traced_float("gridscale=0.75", 46, "gridscale", 0.75),
    traced_float("lyricsalign=0.25", 72, "lyricsalign", 0.25),
    traced_float("minalignscale=0.5", 74, "minalignscale", 0.5),
    traced_float("staffsep=9", 75, "staffsep", 9),
    traced_float("staffpad=-1.5", 76, "staffpad", -1.5),
    traced_float("chorddist=2.5", 81, "chorddist", 2.5),
    traced_float("dist=3", 82, "dist", 3),
    traced_float("dyndist=1", 83, "dyndist", 1),
    traced_float("lyricsdist=2.5", 84, "lyricsdist", 2.5),
    traced_float("pad=-3", 96, "pad", -3 / 24),
    traced_float("stemlen=6.5", 97, "stemlen", 6.5),
    ("stemshorten=1.5,3,2,8", tf(98, "stemshorten for beamed notes", 1.5),
     tf(99, "stemshorten maximum protruding stem shortening", 3),
     ti(100, "stemshorten shortening protruding stem begin steps", 2),
     ti(101, "stemshorten shortening protruding stem end steps", 8)),
    ("scoresep=10,18", tf(17, "minimum scoresep", 10), tf(18, "maximum scoresep", 18)),
    # no maximum: a minimum above the maximum held is copied, else the default
    ("scoresep=19", tf(17, "minimum scoresep", 19), dup("minimum scoresep")),
    ("scoresep=12", tf(17, "minimum scoresep", 12), dup("minimum scoresep"),
     tf(18, "maximum scoresep", 20), dup("maximum scoresep")),
    ("scorepad=-1,3", tf(19, "minimum scorepad", -1), tf(20, "maximum scorepad", 3)),
    # a fresh record holds a maximum of 0: the minimum is copied into it
    # without a used flag, and only a later statement assigns the default
    ("score", NEW_SSV),
    ("scoresep=12", tf(17, "minimum scoresep", 12)),
    ("scoresep=12", tf(17, "minimum scoresep", 12), dup("minimum scoresep"),
     tf(18, "maximum scoresep", 20)),
    ("scorepad=1", tf(19, "minimum scorepad", 1)),
    ("scorepad=-1", tf(19, "minimum scorepad", -1), dup("minimum scorepad"),
     tf(20, "maximum scorepad", 2)),
    ("score", NEW_SSV),
    ("pagesize=legal landscape", tf(3, "pagewidth", 14), tf(2, "pageheight", 8.5)),
    ("score", NEW_SSV),
    "units=cm",
    ("pagesize=letter", tf(3, "pagewidth", 8.5 * 2.54), tf(2, "pageheight", 11 * 2.54)),
    ("staff 2", NEW_SSV),
    traced_int("visible=n", 43, "visible", 0),
    traced_int("useaccs=y nonnat", 58, "useaccs", 2),
    traced_int("size=10", 65, "size", 10),
    traced_float("staffsep=8.5", 75, "staffsep", 8.5),
    traced_float("pad=6", 96, "pad", 0.25),
    ("voice 2 1", NEW_SSV),
    traced_int("defoct=6", 102, "defoct", 6),
    traced_int("visible=y", 43, "visible", 1),
    traced_int("release=0", 110, "release", 0),
    traced_float("stemlen=5.5", 97, "stemlen", 5.5),
    ("score", NEW_SSV),
    ("time=" + "+".join(["1/8"] * 15), F("time signature is too complicated")),
], args="-d 4 {input}")

# ------------------------------------------------------------------- the dump
# What the main-list dump shows of parameter records: context, staff and
# voice, tablature strings, order lists and time signatures.
DUMP_INPUT = [
    "score",                                  # 1
    "staffs=3",
    "vscheme=2o",
    "time=6/8",
    "aboveorder=mussym,dyn&othertext",       # 5
    "beloworder=chord&dyn,octave",
    "betweenorder=chord,lyrics",
    "score",
    "time=2/2",
    "score",                                  # 10
    "time=cut n",
    "score",
    "time=common y",
    "score",
    "time=3+2/8",                             # 15
    "score",
    "time=2/4+3/8",
    "score",
    "time=1/2",
    "score",                                  # 20
    "time=3+1/4",
    "score",
    "time=3/4 2/4 y",
    "score",
    "time=5/4",                               # 25
    "staff 2",
    "stafflines=tab(e5 a d g b e')",
    ("stafflines=tab(d g3)", dup("stafflines")),
    "aboveorder=lyrics",
    "voice 3 2",                              # 30
    "beloworder=othertext&dyn,pedal",
    "block",
]


def ssv(n, line, ctx, staff, voice, extra=()):
    out = "\nmainll %d: type S_SSV\nfrom file {input} inputlineno %d\n" % (n, line)
    out += "\tcontext = %s\n\tstaffno = %d\n\tvoiceno = %d\n" % (ctx, staff, voice)
    for e in extra:
        out += e + "\n"
    return out


def order(place, levels):
    return "\tmarkorder %s: " % place + "".join("\t\t%d " % l for l in levels)


def tsig(num, den, vis):
    return "time sig %d/%d vis %d" % (num, den, vis)


def feed(n, line):
    out = "\nmainll %d: type S_FEED\n" % n
    if line > 0:
        out += "from file {input} inputlineno %d\n" % line
    out += ("\tfeed at (0.000000, 0.000000) without pagefeed\n"
            "\tnorth 0.000000, south 0.000000, west 0.000000, east 0.000000\n"
            "\tleftmargin -1.000000 rightmargin -1.000000\n")
    return out


DUMP = ("\n\t\t==== Contents of main linked list ====\n\n"
        + ssv(0, 1, "score", 0, 0, [
            order("above", [1, 0, 2, 2, 0, 0, 0, 0, 0]),
            order("below", [0, 2, 1, 0, 1, 0, 0, 0, 0]),
            order("between", [0, 0, 0, 0, 1, 2, 0, 0, 0]),
            tsig(6, 8, 1)])
        + ssv(1, 8, "score", 0, 0, [tsig(2, 2, 1)])
        + ssv(2, 10, "score", 0, 0, [tsig(2, 2, 0)])
        + ssv(3, 12, "score", 0, 0, [tsig(4, 4, 2)])
        + ssv(4, 14, "score", 0, 0, [tsig(5, 8, 1)])
        + ssv(5, 16, "score", 0, 0, [tsig(7, 8, 1)])
        + ssv(6, 18, "score", 0, 0, [tsig(1, 2, 1)])
        + ssv(7, 20, "score", 0, 0, [tsig(4, 4, 1)])
        + ssv(8, 22, "score", 0, 0, [tsig(3, 4, 2)])
        + ssv(9, 24, "score", 0, 0, [tsig(5, 4, 1)])
        + ssv(10, 26, "staff", 2, 0, [
            "\t\ttab string 0: d  nticks=0, oct=4",
            "\t\ttab string 1: g  nticks=0, oct=3",
            order("above", [0, 0, 0, 0, 0, 1, 0, 0, 0])])
        + ssv(11, 30, "voice", 3, 2, [
            order("below", [0, 0, 1, 1, 0, 0, 0, 0, 2])])
        + feed(12, 32)
        + "\nmainll 13: type S_BLOCKHEAD\nfrom file {input} inputlineno 32\nheight 0.000000\n\n"
        # the feed after a block keeps its line -1 (it marks the block's end)
        + feed(14, -1))

case("dump-of-parameter-records", DUMP_INPUT, args="-d 128 {input}", dump=DUMP)


# ------------------------------------------------------------------- writer
def write(name, rows, args, dump, prefix=""):
    where = READY if os.path.exists(os.path.join(READY, name + ".qev")) else STAGED
    base = os.path.join(where, name)
    lines = []
    msgs = []
    for r in rows:
        if isinstance(r, tuple):
            lines.append(r[0])
            msgs.append(list(r[1:]))
        else:
            lines.append(r)
            msgs.append([])
    text = "\n".join(lines) + "\n"
    err = prefix
    errors = 0
    fatal = False
    last = None
    for i, ms in enumerate(msgs):
        for kind, m in ms:
            if kind == "T":
                # a debug line: printed as it is, without a header
                err += m.replace("{line}", str(i + 1)) + "\n"
                continue
            if last != i:
                err += "\n{input}: line %d:\n    %s\n" % (i + 1, lines[i])
                last = i
            err += "%s: %s\n" % (kind, m)
            if kind != "- Warning":
                errors += 1
            if kind == "! Fatal user error":
                fatal = True
    if errors and not fatal:
        err += "\nstopping due to previous error%s\n" % ("" if errors == 1 else "s")
    if dump is not None and not errors:
        err += dump
    with open(base + ".qev", "w") as f:
        f.write(text)
    with open(base + ".stderr", "w") as f:
        f.write(err)
    status = base + ".status"
    if errors:
        with open(status, "w") as f:
            f.write("%d\n" % min(errors, 127))
    elif os.path.exists(status):
        os.remove(status)
    if args:
        with open(base + ".args", "w") as f:
            f.write(args + "\n")


only = sys.argv[1:]
for name, (rows, args, dump) in cases.items():
    if not only or name in only:
        write(name, rows, args, dump, Prefixes.get(name, ""))
