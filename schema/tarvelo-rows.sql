-- Initial rows of the delivered business database. The built-in account's password is
-- set by the build to the hash of its initial password (master-password.sql).
INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES ('MASTER', NULL, 'ADMINISTRADOR');
INSERT INTO TVERSAO (VERSAO, DATA_AUTALIZACAO, HORA_ATUALIZACAO) VALUES ('1.0.0', CURRENT_DATE, CURRENT_TIME);
COMMIT;
