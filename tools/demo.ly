% examples/demo.qev engraved by LilyPond, for tools/lilycompare.py (no
% automatic beams: the qev piece asks for none):
%   tools/lilycompare.py examples/demo.qev tools/demo.ly /tmp/demo-vs-lilypond.png
\version "2.24.0"
\header { tagline = ##f }
\paper { #(set-paper-size "letter") }
<<
  \new Staff { \autoBeamOff \numericTimeSignature \time 4/4 c'4 e' g' c'' | c''8 b' a' g' c'2 \bar "|." }
  \new Staff { \numericTimeSignature \clef bass \time 4/4 c2 g, | c1 \bar "|." }
>>
