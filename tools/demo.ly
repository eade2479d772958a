% examples/demo.qev engraved by LilyPond, for tools/lilycompare.py (beams
% only where the qev piece asks for them):
%   tools/lilycompare.py examples/demo.qev tools/demo.ly /tmp/demo-vs-lilypond.png
\version "2.24.0"
\header { title = "Little Waltz" composer = "qev demo" tagline = ##f }
\paper { #(set-paper-size "letter") }
\new PianoStaff <<
  \new Staff { \autoBeamOff \key g \major \time 3/4
    g'4 b'8[ a' g' fis'] | e'4( e'2) | d'8[ e' fis' g' a' b'] | <g' b' d''>2. \bar "|." }
  \new Dynamics { s4\mf s2 | s2. | s2. | s2. }
  \new Staff { \autoBeamOff \clef bass \key g \major \time 3/4
    <g, c>2. | c4 e8[ g c' e'] | d2. | g,2. \bar "|." }
>>
