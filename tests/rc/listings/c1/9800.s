; A branch whose operand byte is the page's last byte ends the run, taken or not.
.page c1:9800
9bf0  m0  lda $123456
9bf4  m0  lda $123456
9bf8  m0  lda $123456
9bfc  m0  lda $12
9bfe  m0  bne $9bf0
