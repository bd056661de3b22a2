;; Entries of our own that the English lexicon takes before Festival's CMU
;; dictionary and its addenda (same syntax as Festival's lex.add.entry).

;; "hello" stressed on its first syllable, as the engine's reference reading.
(lex.add.entry '("hello" nil (((hh eh) 1) ((l ow) 0))))
