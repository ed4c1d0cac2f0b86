library(testthat)
library(wenlo)

test_check("wenlo")
