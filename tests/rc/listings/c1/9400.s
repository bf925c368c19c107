.page c1:9400
9400  m0  lda $12
9402  m0  rts
